/*
 * Keeps a per-device list of room markers and finds one by the name of its scene.
 */
#include "game/player/CameraMovementBounds.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "game/core/SceneInstances.h"

namespace tamo {

std::vector<engine::Ref<CameraMovementBounds>>& CameraMovementBounds::instances(engine::Runtime& runtime) {
  return CreatedInstances<CameraMovementBounds>(runtime);
}

CameraMovementBounds* CameraMovementBounds::GetInstance(engine::Runtime& runtime,
                                                        const std::string& sceneName) {
  return FirstLiveInScene(instances(runtime), &CameraMovementBounds::sceneName, sceneName);
}

void CameraMovementBounds::Awake() {
  instances(runtime()).emplace_back(this);
  // The name is stored once, at creation, and is what GetInstance compares; when the scene cannot
  // be found it is left empty.
  const engine::Scene* scene = runtime().Scenes().GetScene(Owner().Scene());
  sceneName = scene ? scene->name : std::string{};
}

}  // namespace tamo
