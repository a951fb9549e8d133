/*
 * Each marker records itself and its scene's name on Awake, and lookups by name then walk that
 * per-runtime list for the first live match.
 */
#include "game/core/SceneRootMove.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "game/core/SceneInstances.h"

namespace tamo {

using engine::Runtime;

std::vector<engine::Ref<SceneRootMove>>& SceneRootMove::instances() { return instances(Runtime::current()); }

std::vector<engine::Ref<SceneRootMove>>& SceneRootMove::instances(Runtime& runtime) {
  return CreatedInstances<SceneRootMove>(runtime);
}

SceneRootMove* SceneRootMove::GetInstance(const std::string& sceneName) {
  return FirstLiveInScene(instances(), &SceneRootMove::sceneName, sceneName);
}

void SceneRootMove::Awake() {
  instances(runtime()).emplace_back(this);
  const engine::Scene* scene = runtime().Scenes().GetScene(Owner().Scene());
  // Falls back to an empty name when the scene manager doesn't know the owner's scene.
  sceneName = scene ? scene->name : std::string{};
}

}  // namespace tamo
