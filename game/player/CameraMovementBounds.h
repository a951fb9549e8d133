#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"

namespace tamo::engine {
class Runtime;
class SceneObject;
}  // namespace tamo::engine

namespace tamo {

// A room's marks for how far the camera may travel, found by the room's scene name. The
// camera does not clamp to them yet; rooms carry them so that it can.
class CameraMovementBounds : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> topTransform;
  engine::Ref<engine::SceneObject> bottomTransform;
  std::string sceneName;  // of the scene the marker was created in

  // Every marker created on the device, in creation order, destroyed ones included.
  static std::vector<engine::Ref<CameraMovementBounds>>& instances(engine::Runtime& runtime);
  // The first live marker of that scene, or null.
  static CameraMovementBounds* GetInstance(engine::Runtime& runtime, const std::string& sceneName);

  void Awake() override;
};

}  // namespace tamo
