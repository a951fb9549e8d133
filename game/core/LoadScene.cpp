#include "game/core/LoadScene.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "game/core/GameEvent.h"

namespace tamo {

using engine::Routine;
using engine::RoutineHandle;
using engine::Runtime;

namespace {

struct LoadSceneQueue {
  std::deque<engine::Ref<LoadScene>> requests;
};

bool HasLoader() { return SceneLoader::Instance() != nullptr; }
bool LoaderIsIdle() { return !SceneLoader::State().loading; }

}  // namespace

std::deque<engine::Ref<LoadScene>>& LoadScene::RunQueue() { return RunQueue(Runtime::current()); }

// A request joins when the queue first sees it, not when it wakes: the runtime lists the
// requests in the order they were made, inactive ones included, and one not seen yet was
// made after every one seen before.
std::deque<engine::Ref<LoadScene>>& LoadScene::RunQueue(Runtime& runtime) {
  std::deque<engine::Ref<LoadScene>>& queue = runtime.GetServices().Get<LoadSceneQueue>().requests;
  for (LoadScene* request : runtime.FindObjectsOfType<LoadScene>(/*includeInactive=*/true)) {
    if (request->_queued) continue;
    request->_queued = true;
    queue.emplace_back(request);
  }
  return queue;
}

void LoadScene::Awake() {
  runtime().DontDestroyOnLoad(&Owner());
  RunQueue(runtime());
}

void LoadScene::OnEnable() {
  if (_startHandle.IsRunning()) return;
  engine::RoutineOptions options;
  options.boundTo = this;
  _startHandle = runtime().Routines().Start(StartRoutine(), std::move(options));
}

void LoadScene::OnDestroy() {
  if (_unregisterSceneLoad) GameEvent::UnregisterEvent(EventCallback(this, &LoadScene::DestroyOnSceneLoad));
  if (_unregisterSceneUnload)
    GameEvent::UnregisterEvent(EventCallback(this, &LoadScene::DestroyAfterUnloadScenes));
  auto& queue = RunQueue(runtime());
  std::erase_if(queue, [this](const engine::Ref<LoadScene>& r) { return r.Get() == this || !r; });
}

void LoadScene::DestroyOnSceneLoad(const std::any& arg) {
  const std::string* name = std::any_cast<std::string>(&arg);
  if (name && *name == loadScene) runtime().Destroy(&Owner());
}

void LoadScene::DestroyAfterUnloadScenes(const std::any& /*arg*/) { runtime().Destroy(&Owner()); }

bool LoadScene::IsHeadOfQueue() {
  auto& queue = RunQueue(runtime());
  // Requests leave the queue when destroyed; a dead entry at the head must not block it.
  while (!queue.empty() && !queue.front()) queue.pop_front();
  return !queue.empty() && queue.front().Get() == this;
}

void LoadScene::Finish() {
  if (_finished) return;
  _finished = true;
  if (isAdditive && !IsDestroying() && !Owner().IsDestroying()) runtime().Destroy(&Owner());
}

void LoadScene::LeaveQueue() {
  std::erase_if(RunQueue(runtime()), [this](const engine::Ref<LoadScene>& r) { return r.Get() == this; });
}

Routine LoadScene::StartRoutine() {
  if (_finished) co_return;
  if (!HasLoader()) co_await engine::Until(HasLoader);
  // The loader is asked for again: one that went away meanwhile would drop the request.
  auto myTurn = [this] { return HasLoader() && LoaderIsIdle() && IsHeadOfQueue(); };
  if (!myTurn()) co_await engine::Until(myTurn);

  if (unloadScenes.empty()) {
    if (loadScene.empty()) {
      _finished = true;
      LeaveQueue();
      co_return;
    }
    if (isAdditive) {
      GameEvent::RegisterToEvent("scene loaded", EventCallback(this, &LoadScene::DestroyOnSceneLoad));
      _unregisterSceneLoad = true;
    }
    // Polled rather than awaited: awaiting would stop the loader's routine along with this
    // request's, and a device whose load was cut short would stay "loading" for good.
    RoutineHandle load = SceneLoader::LoadScene(loadScene, isAdditive);
    if (load.IsRunning()) co_await engine::Until([load] { return !load.IsRunning(); });
    Finish();
    co_return;
  }

  if (isAdditive) {
    GameEvent::RegisterToEvent("scenes unloaded", EventCallback(this, &LoadScene::DestroyAfterUnloadScenes));
    _unregisterSceneUnload = true;
  }
  if (loadScene.empty()) {
    SceneLoader::UnloadScenes(unloadScenes, unloadSceneOptions);
  } else {
    engine::RoutineOptions options;
    options.tag = "LoadSceneAndUnloadScenes";
    options.boundTo = this;
    options.single = engine::SingleRoutine::Replace;
    RoutineHandle both = runtime().Routines().Start(LoadSceneAndUnloadScenes(), std::move(options));
    if (both.IsRunning()) co_await both;
  }
  if (!LoaderIsIdle()) co_await engine::Until(LoaderIsIdle);
  Finish();
}

Routine LoadScene::LoadSceneAndUnloadScenes() {
  if (!HasLoader()) co_await engine::Until(HasLoader);
  SceneLoader::LoadScene(loadScene, isAdditive);
  if (!LoaderIsIdle()) co_await engine::Until(LoaderIsIdle);
  SceneLoader::UnloadScenes(unloadScenes, unloadSceneOptions);
}

}  // namespace tamo
