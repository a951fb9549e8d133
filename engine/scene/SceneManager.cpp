/*
 * Keeps the list of scenes and carries out loads and unloads as queued operations. The async calls
 * only queue an operation; Advance later moves it on, through AdvanceLoad or AdvanceUnload, and
 * drops it when done. Scenes leave through Unload, which destroys their objects, picks a new
 * active scene if needed and tells the listeners. The scene of kept objects sits in the same list
 * but is left out of name lookups, LoadedScenes and Unload.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace tamo::engine {

SceneManager::SceneManager(Runtime& runtime) : _runtime(runtime) {
  // Takes id 1, so 0 stays free to mean no scene.
  _kept = _nextId++;
  _scenes.push_back({_kept, "DontDestroyOnLoad", true});
}

SceneManager::~SceneManager() = default;

std::shared_ptr<SceneOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
  auto op = std::make_shared<SceneOperation>();
  op->_kind = SceneOperation::Kind::Load;
  op->_mode = mode;
  op->_sceneName = name;
  _operations.push_back(op);
  return op;
}

std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
  auto op = std::make_shared<SceneOperation>();
  op->_kind = SceneOperation::Kind::Unload;
  op->_sceneName = name;
  // The name is resolved now, so a scene of that name loaded later is not the one unloaded. A
  // failed lookup still queues the operation, which becomes done at the next Advance.
  if (const Scene* scene = GetSceneByName(name)) {
    op->_scene = scene->id;
  } else {
    op->_error = "scene '" + name + "' is not loaded";
  }
  _operations.push_back(op);
  return op;
}

SceneId SceneManager::CreateScene(const std::string& name) {
  SceneId id = _nextId++;
  _scenes.push_back({id, name, true});
  if (_active == 0) _active = id;
  return id;
}

std::string SceneManager::ActiveSceneName() const {
  const Scene* scene = GetScene(_active);
  return scene ? scene->name : std::string{};
}

bool SceneManager::SetActiveScene(SceneId scene) {
  const Scene* found = GetScene(scene);
  if (!found || !found->isLoaded || scene == _kept) return false;
  _active = scene;
  return true;
}

const Scene* SceneManager::GetScene(SceneId id) const {
  for (const Scene& scene : _scenes)
    if (scene.id == id) return &scene;
  return nullptr;
}

const Scene* SceneManager::GetSceneByName(const std::string& name) const {
  for (const Scene& scene : _scenes)
    if (scene.id != _kept && scene.isLoaded && scene.name == name) return &scene;
  return nullptr;
}

std::vector<Scene> SceneManager::LoadedScenes() const {
  std::vector<Scene> loaded;
  for (const Scene& scene : _scenes)
    if (scene.id != _kept && scene.isLoaded) loaded.push_back(scene);
  return loaded;
}

int SceneManager::AddLoadedListener(LoadedListener listener) {
  _loaded.emplace_back(_nextListener, std::move(listener));
  // Both listener lists draw on one counter, so an id given to RemoveListener matches one listener
  // at most.
  return _nextListener++;
}

int SceneManager::AddUnloadedListener(UnloadedListener listener) {
  _unloaded.emplace_back(_nextListener, std::move(listener));
  return _nextListener++;
}

void SceneManager::RemoveListener(int id) {
  std::erase_if(_loaded, [id](auto& l) { return l.first == id; });
  std::erase_if(_unloaded, [id](auto& l) { return l.first == id; });
}

void SceneManager::Advance() {
  // Operations started by listeners during this step wait for the next frame.
  auto operations = _operations;
  for (auto& op : operations) {
    if (op->_kind == SceneOperation::Kind::Load)
      AdvanceLoad(*op);
    else
      AdvanceUnload(*op);
  }
  // Finished operations go only after the loop, so IsLoading stays true while listeners run.
  std::erase_if(_operations, [](auto& op) { return op->_done; });
}

// A load takes two end-of-frame steps: the first finds the scene's content (progress
// 0.5), the second replaces or adds the scene and builds its objects (done).
void SceneManager::AdvanceLoad(SceneOperation& op) {
  if (op._stage == 0) {
    op._stage = 1;
    if (!_source || !_source->SceneExists(op._sceneName)) {
      op._error = "scene '" + op._sceneName + "' not found";
      op._done = true;
      op._progress = 1;
      _runtime.Log().Write(LogType::Error, "Scene load failed: " + op._error);
      return;
    }
    op._progress = 0.5f;
    return;
  }
  if (op._mode == LoadSceneMode::Single) {
    // Old scenes go only in this second step, so a load whose scene is not found leaves them in
    // place. LoadedScenes returns a copy, which Unload can't disturb.
    for (const Scene& scene : LoadedScenes()) Unload(scene.id);
  }
  SceneId id = _nextId++;
  _scenes.push_back({id, op._sceneName, false});
  op._scene = id;
  std::string error;
  _runtime.BeginConstruction();
  bool built = _source->BuildScene(op._sceneName, id, error);
  // Looked up by id again, since building may add scenes and move the vector's elements.
  for (Scene& scene : _scenes)
    if (scene.id == id) scene.isLoaded = true;
  // An additive load becomes active only when no loaded scene is active. This comes before
  // EndConstruction, so code run from there finds the new scene loaded.
  if (op._mode == LoadSceneMode::Single || _active == 0 || !GetScene(_active) || !GetScene(_active)->isLoaded)
    _active = id;
  _runtime.EndConstruction();
  // Bad content does not undo the load: the scene stays, with whatever was built, and listeners
  // are still told.
  if (!built) {
    op._error = error;
    _runtime.Log().Write(LogType::Error, "Scene '" + op._sceneName + "' has bad content: " + error);
  }
  op._progress = 1;
  op._done = true;
  // The scene may be gone by now. Listeners get a copy, as they may change _scenes.
  if (const Scene* loaded = GetScene(id)) NotifyLoaded(Scene(*loaded), op._mode);
}

void SceneManager::AdvanceUnload(SceneOperation& op) {
  if (!op._error.empty() || !GetScene(op._scene)) {
    op._done = true;
    op._progress = 1;
    return;
  }
  Unload(op._scene);
  op._progress = 1;
  op._done = true;
}

void SceneManager::Unload(SceneId id) {
  auto it = std::find_if(_scenes.begin(), _scenes.end(), [id](const Scene& s) { return s.id == id; });
  if (it == _scenes.end() || id == _kept) return;
  // Copied because the listeners are told after the scene has left the list.
  Scene gone = *it;
  _runtime.DestroySceneObjects(id);
  std::erase_if(_scenes, [id](const Scene& s) { return s.id == id; });
  if (_active == id) {
    // The earliest loaded of the remaining scenes takes over, or 0 if none is left.
    auto loaded = LoadedScenes();
    _active = loaded.empty() ? 0 : loaded.front().id;
  }
  gone.isLoaded = false;
  // Iterates over a copy, so a listener may add or remove listeners.
  auto listeners = _unloaded;
  for (auto& [lid, listener] : listeners) _runtime.Guard([&] { listener(gone); });
}

void SceneManager::NotifyLoaded(const Scene& scene, LoadSceneMode mode) {
  auto listeners = _loaded;
  for (auto& [id, listener] : listeners) _runtime.Guard([&] { listener(scene, mode); });
}

void SceneManager::UnloadAll() {
  _operations.clear();
  for (const Scene& scene : LoadedScenes()) Unload(scene.id);
  // Unload refuses the kept scene, so its objects are destroyed directly, last and without telling
  // listeners.
  _runtime.DestroySceneObjects(_kept);
}

}  // namespace tamo::engine
