#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneManager.h"

namespace tamo::engine {
class ComponentTypes;
class Runtime;
}  // namespace tamo::engine

namespace tamo {

class SceneLoader;

// Kept for authored content. The scene manager has a single way to unload (every object
// of the scene goes), so the option changes nothing.
enum class UnloadSceneOptions { None, UnloadAllEmbeddedSceneObjects };

// The loader's per-device state (one per runtime, in its services).
struct SceneLoaderState {
  engine::Ref<SceneLoader> Instance;
  float progress = 0;  // 0..1, of the load under way
  std::string loadingSceneName;
  std::vector<engine::Scene> _UnloadScenes;  // the unload batch under way
  bool loading = false;                      // a load or an unload batch is running
  int _unloadListener = 0;                   // scene manager listener of the batch, 0 when none
};

// Runs one local scene load or one batch of unloads at a time, outside the network
// manager's scene changes, and reports each on the event bus at once: "scene loaded"
// (argument: the scene name, as std::string) and "scenes unloaded" (no argument).
//
// One loader per device: a second one destroys its own object.
class SceneLoader : public engine::Behaviour {
 public:
  static SceneLoaderState& State();
  static SceneLoaderState& State(engine::Runtime& runtime);
  static SceneLoader* Instance();

  // Loads a scene (additively or replacing the loaded ones) under the routine tag
  // "SceneLoading": a load asked for while another runs starts when that one has ended.
  // Without a loader the request is logged and dropped (invalid handle).
  //
  // A load carries on to its end even when the loader goes away meanwhile (a single load
  // replacing the loader's own scene), so the device never stays "loading". A scene that
  // cannot be loaded is logged and raises no "scene loaded".
  static engine::RoutineHandle LoadScene(const std::string& sceneName, bool isAdditive);
  // Unloads the named scenes that are loaded (others are skipped) and raises "scenes
  // unloaded" once all of them are gone, at once when none was loaded. `options` has no
  // effect (see UnloadSceneOptions).
  static void UnloadScenes(const std::vector<std::string>& sceneNames,
                           UnloadSceneOptions options = UnloadSceneOptions::UnloadAllEmbeddedSceneObjects);
  // Calls `callback` once with the first loaded scene whose name contains the text.
  static void CallIfSceneLoaded(std::string_view containsString,
                                const std::function<void(const std::string&)>& callback);

  void Awake() override;
  void OnDestroy() override;

 private:
  static engine::Routine LoadRoutine(engine::Runtime& runtime, std::string sceneName, bool isAdditive);
  static void CheckUnloadsDone(engine::Runtime& runtime);
};

// Names the scene-loading components for content: SceneLoader, LoadScene, LoadingScreen,
// SceneRootMove, LevelManager and GraphMapData, with their authored fields.
void RegisterSceneLoadingComponents(engine::ComponentTypes& types);

// Registers those and the UI elements the loading screen uses. The game's set-up runs it
// for every runtime; calling it again does nothing.
void InstallSceneLoading(engine::Runtime& runtime);

}  // namespace tamo
