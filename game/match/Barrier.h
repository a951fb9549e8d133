#pragma once

#include <any>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"

namespace tamo::engine {
class ComponentTypes;
class Runtime;
class SceneObject;
}  // namespace tamo::engine

namespace tamo {

// Closes a room's top exit. When the players move on, the barrier of the room they
// leave opens on "OpenTopBarrier": the exit object goes, the camera shakes and the
// explosion plays. The barriers of other rooms ignore the event.
class Barrier : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> topBarrier;  // blocks the exit while shown
  std::string mySceneName;                      // the scene this barrier lives in

  // Every barrier created on the device, in creation order; entries are never removed.
  static std::vector<engine::Ref<Barrier>>& instances();
  static std::vector<engine::Ref<Barrier>>& instances(engine::Runtime& runtime);
  // The first live barrier of that scene, or null.
  static Barrier* GetInstance(const std::string& sceneName);

  // "OpenTopBarrier" listener: opens the exit of the room the players have just left.
  void RoomTransitionStart(const std::any& obj);
  void ShowTopBarrier(bool show);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

// Names "Barrier" for content, with its authored field "topBarrier".
void RegisterBarrierComponents(engine::ComponentTypes& types);

}  // namespace tamo
