#pragma once

#include "engine/core/Object.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"

namespace tamo::engine {
class ComponentTypes;
}  // namespace tamo::engine

namespace tamo {

class LoadScene;

// Loads the current room through a scene-load request once the room list exists: the
// request is authored inactive with no scene, and this fills in the room and wakes it.
class SetFirstLevel : public engine::Behaviour {
 public:
  engine::Ref<LoadScene> loadScene;

  void OnEnable() override;

 private:
  engine::Routine LoadCurrentRoom();
};

// Names "SetFirstLevel" for content, with its authored field "loadScene".
void RegisterSetFirstLevelComponents(engine::ComponentTypes& types);

}  // namespace tamo
