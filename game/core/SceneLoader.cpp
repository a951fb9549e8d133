/*
 * Runs scene loads and batches of unloads through the runtime's scene manager and announces their
 * end on the event bus. LoadScene starts a routine that polls the load once a frame and copies its
 * progress into the shared SceneLoaderState. UnloadScenes records a batch in the same state, and
 * an unload listener closes it once the last listed scene is gone. The state sits in the runtime's
 * services, not in the component, so work under way doesn't depend on the loader that was there
 * when it began. The remaining functions register the component types that content can use.
 */
#include "game/core/SceneLoader.h"

#include <algorithm>
#include <any>
#include <memory>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/ui/UiComponents.h"
#include "game/core/Debug.h"
#include "game/core/GameEvent.h"
#include "game/core/GraphMapData.h"
#include "game/core/LevelManager.h"
#include "game/core/LoadScene.h"
#include "game/core/LoadingScreen.h"
#include "game/core/SceneRootMove.h"

namespace tamo {

using engine::Routine;
using engine::RoutineHandle;
using engine::Runtime;

namespace {

// Kept in the runtime's services rather than in a static, because each runtime has its own
// component types and needs its own registration.
struct SceneLoadingInstall {
  bool installed = false;
};

// A listed scene counts as gone once the scene manager no longer has it loaded.
bool IsStillLoaded(Runtime& runtime, const engine::Scene& scene) {
  // Looks up by id, so another loaded scene with the same name isn't mistaken for the one being
  // unloaded.
  const engine::Scene* found = runtime.Scenes().GetScene(scene.id);
  return found && found->isLoaded;
}

}  // namespace

SceneLoaderState& SceneLoader::State() { return State(Runtime::current()); }

SceneLoaderState& SceneLoader::State(Runtime& runtime) {
  return runtime.GetServices().Get<SceneLoaderState>();
}

// Uses the lookups that can come back null, so asking for the loader is allowed when no runtime is
// current or no loading state exists yet; both give null.
SceneLoader* SceneLoader::Instance() {
  Runtime* runtime = Runtime::CurrentOrNull();
  if (!runtime) return nullptr;
  SceneLoaderState* state = runtime->GetServices().Find<SceneLoaderState>();
  return state ? state->Instance.Get() : nullptr;
}

void SceneLoader::Awake() {
  SceneLoaderState& state = State(runtime());
  // A second loader must leave before the lines below, or it would replace the published one and
  // wipe the progress and name of a load under way.
  if (SceneLoader* published = state.Instance.Get(); published && published != this) {
    runtime().Destroy(&Owner());
    return;
  }
  state.Instance = this;
  state.progress = 0;
  state.loadingSceneName.clear();
}

void SceneLoader::OnDestroy() {
  SceneLoaderState& state = State(runtime());
  // A duplicate destroyed by Awake also ends up here; the check keeps it from withdrawing the
  // loader that is still published.
  if (state.Instance.Get() == this || !state.Instance) state.Instance.Reset();
}

RoutineHandle SceneLoader::LoadScene(const std::string& sceneName, bool isAdditive) {
  Runtime& runtime = Runtime::current();
  if (!Instance()) {
    Debug::LogError("SceneLoader instance is NULL, when loading " + sceneName + " " +
                    runtime.Scenes().ActiveSceneName());
    return {};
  }
  engine::RoutineOptions options;
  options.segment = engine::Segment::Update;
  options.tag = "SceneLoading";
  // Waiting matters because all loads write the same progress, name and loading flag; two running
  // together would overwrite each other's.
  options.single = engine::SingleRoutine::Wait;
  return runtime.Routines().Start(LoadRoutine(runtime, sceneName, isAdditive), std::move(options));
}

// Static, and takes the name by value: the coroutine outlives the call that started it, so it must
// not rely on the caller's string or on a loader component.
Routine SceneLoader::LoadRoutine(Runtime& runtime, std::string sceneName, bool isAdditive) {
  SceneLoaderState& state = State(runtime);
  state.loading = true;
  state.progress = 0;
  state.loadingSceneName = sceneName;
  auto operation = runtime.Scenes().LoadSceneAsync(
      sceneName, isAdditive ? engine::LoadSceneMode::Additive : engine::LoadSceneMode::Single);
  while (!operation->IsDone()) {
    state.progress = operation->Progress();
    co_await engine::NextFrame();
  }
  state.progress = 1;
  // A scene with bad content is still loaded (the scene manager logged it); a scene that
  // does not exist is not, and telling listeners otherwise would report a failure as done.
  if (operation->Failed() && !runtime.Scenes().GetSceneByName(sceneName)) {
    Debug::LogError("Scene " + sceneName + " could not be loaded: " + operation->Error());
  } else {
    // Raised before the state is reset, so a listener called here still sees progress 1, the
    // scene's name and loading set to true.
    GameEvent::TriggerEventImmediately("scene loaded", std::any(sceneName));
  }
  state.progress = 0;
  state.loadingSceneName.clear();
  state.loading = false;
}

void SceneLoader::UnloadScenes(const std::vector<std::string>& sceneNames, UnloadSceneOptions /*options*/) {
  Runtime& runtime = Runtime::current();
  SceneLoaderState& state = State(runtime);
  state.loading = true;
  state._UnloadScenes.clear();
  // Collects the whole batch before unloading anything. Names that aren't loaded are skipped and
  // repeats are dropped by id: for A, A, B with B not loaded, the batch holds A once.
  for (const std::string& name : sceneNames) {
    const engine::Scene* scene = runtime.Scenes().GetSceneByName(name);
    if (!scene) continue;
    bool listed = std::any_of(state._UnloadScenes.begin(), state._UnloadScenes.end(),
                              [&](const engine::Scene& s) { return s.id == scene->id; });
    // Stores a copy, since the id and name are still needed after the scene manager has let the
    // scene go.
    if (!listed) state._UnloadScenes.push_back(*scene);
  }
  for (const engine::Scene& scene : state._UnloadScenes) runtime.Scenes().UnloadSceneAsync(scene.name);
  // Drops the listener of an earlier batch first, so at most one is registered at a time.
  if (state._unloadListener != 0) runtime.Scenes().RemoveListener(state._unloadListener);
  state._unloadListener =
      runtime.Scenes().AddUnloadedListener([&runtime](const engine::Scene&) { CheckUnloadsDone(runtime); });
  // With nothing to unload, no listener call can be counted on to finish the batch, so it is
  // closed here.
  if (state._UnloadScenes.empty()) CheckUnloadsDone(runtime);
}

// Runs after each unloaded scene, whether or not it belongs to the batch, and returns while a
// listed one is still loaded. For a batch of A and B, the call after A finds B and stops; the call
// after B raises the event and clears up.
void SceneLoader::CheckUnloadsDone(Runtime& runtime) {
  SceneLoaderState* state = runtime.GetServices().Find<SceneLoaderState>();
  if (!state) return;
  for (const engine::Scene& scene : state->_UnloadScenes)
    if (IsStillLoaded(runtime, scene)) return;
  if (state->loading) GameEvent::TriggerEventImmediately("scenes unloaded");
  state->_UnloadScenes.clear();
  state->loading = false;
  if (state->_unloadListener != 0) runtime.Scenes().RemoveListener(state->_unloadListener);
  // Zero marks the listener as removed, so the next batch doesn't try to remove it again.
  state->_unloadListener = 0;
}

// The match is a case-sensitive substring: "Room" finds "BossRoom2" but not "room1".
void SceneLoader::CallIfSceneLoaded(std::string_view containsString,
                                    const std::function<void(const std::string&)>& callback) {
  if (!callback) return;
  for (const engine::Scene& scene : Runtime::current().Scenes().LoadedScenes()) {
    if (scene.name.find(containsString) != std::string::npos) {
      callback(scene.name);
      // Leaves the loop straight after the callback, so the walk doesn't go on over a scene list
      // the callback may have changed.
      return;
    }
  }
}

void RegisterSceneLoadingComponents(engine::ComponentTypes& types) {
  types.Register<SceneLoader>("SceneLoader");
  types.Register<tamo::LoadScene>("LoadScene")
      .Field("loadScene", &tamo::LoadScene::loadScene)
      .Field("isAdditive", &tamo::LoadScene::isAdditive)
      .Field("unloadScenes", &tamo::LoadScene::unloadScenes)
      .Field("unloadSceneOptions", &tamo::LoadScene::unloadSceneOptions,
             {{"None", UnloadSceneOptions::None},
              {"UnloadAllEmbeddedSceneObjects", UnloadSceneOptions::UnloadAllEmbeddedSceneObjects}});
  types.Register<LoadingScreen>("LoadingScreen")
      .Field("ProgressText", &LoadingScreen::ProgressText)
      .Field("WaitSecondsAfterDone", &LoadingScreen::WaitSecondsAfterDone)
      .Field("FillImage", &LoadingScreen::FillImage)
      .Field("BackgroundImage", &LoadingScreen::BackgroundImage);
  types.Register<SceneRootMove>("SceneRootMove");
  types.Register<LevelManager>("LevelManager")
      .Field("randomizeOtherRotation", &LevelManager::randomizeOtherRotation)
      .Field("mapSetups", &LevelManager::mapSetups);
  types.Register<GraphMapData>("GraphMapData").Field("graphData", &GraphMapData::graphData);
}

void InstallSceneLoading(Runtime& runtime) {
  SceneLoadingInstall& install = runtime.GetServices().Get<SceneLoadingInstall>();
  if (install.installed) return;
  install.installed = true;
  engine::ComponentTypes& types = runtime.Content().Types();
  engine::RegisterUiComponents(types);
  RegisterSceneLoadingComponents(types);
}

}  // namespace tamo
