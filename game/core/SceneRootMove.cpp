#include "game/core/SceneRootMove.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"

namespace tamo {

using engine::Runtime;

namespace {

struct SceneRootMoves {
  std::vector<engine::Ref<SceneRootMove>> markers;
};

}  // namespace

std::vector<engine::Ref<SceneRootMove>>& SceneRootMove::instances() { return instances(Runtime::current()); }

std::vector<engine::Ref<SceneRootMove>>& SceneRootMove::instances(Runtime& runtime) {
  return runtime.GetServices().Get<SceneRootMoves>().markers;
}

SceneRootMove* SceneRootMove::GetInstance(const std::string& sceneName) {
  // A marker on its way out (destroyed this frame) no longer stands for its room.
  for (const engine::Ref<SceneRootMove>& marker : instances())
    if (SceneRootMove* live = marker.Get();
        live && !live->IsDestroying() && !live->Owner().IsDestroying() && live->sceneName == sceneName)
      return live;
  return nullptr;
}

void SceneRootMove::Awake() {
  instances(runtime()).emplace_back(this);
  const engine::Scene* scene = runtime().Scenes().GetScene(Owner().Scene());
  sceneName = scene ? scene->name : std::string{};
}

}  // namespace tamo
