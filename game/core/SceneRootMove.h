#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo {

// Marks a room scene's root so that other code (the camera) finds it by scene name.
class SceneRootMove : public engine::Behaviour {
 public:
  std::string sceneName;  // of the scene the marker was created in

  // Every marker created on the device, in creation order, destroyed ones included.
  static std::vector<engine::Ref<SceneRootMove>>& instances();
  static std::vector<engine::Ref<SceneRootMove>>& instances(engine::Runtime& runtime);
  // The first live marker of that scene (one being destroyed is passed over), or null.
  static SceneRootMove* GetInstance(const std::string& sceneName);

  void Awake() override;
};

}  // namespace tamo
