#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/SceneObject.h"

namespace tamo::engine {

class Runtime;

enum class LoadSceneMode { Single, Additive };

struct Scene {
  SceneId id = 0;
  std::string name;
  bool isLoaded = false;
};

// A scene load or unload under way. Progress runs from 0 to 1 across frames; the
// operation is done in the end-of-frame step that completes it.
class SceneOperation {
 public:
  float Progress() const { return _progress; }
  bool IsDone() const { return _done; }
  bool Failed() const { return !_error.empty(); }
  const std::string& Error() const { return _error; }
  const std::string& SceneName() const { return _sceneName; }

 private:
  friend class SceneManager;
  enum class Kind { Load, Unload };
  Kind _kind = Kind::Load;
  LoadSceneMode _mode = LoadSceneMode::Single;
  std::string _sceneName;
  SceneId _scene = 0;
  int _stage = 0;
  float _progress = 0;
  bool _done = false;
  std::string _error;
};

// How a scene's objects come into being: the content layer builds them by name.
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  virtual bool SceneExists(const std::string& name) const = 0;
  // Creates the scene's root objects (and their trees) in `scene`; false with a
  // message naming the file and the place when the content is bad.
  virtual bool BuildScene(const std::string& name, SceneId scene, std::string& error) = 0;
};

// The scenes of one runtime: loaded scenes in load order, the active one (new objects
// go there), and the scene of objects kept across single loads.
class SceneManager {
 public:
  explicit SceneManager(Runtime& runtime);
  ~SceneManager();

  void SetSource(SceneSource* source) { _source = source; }

  // Starts loading; the scene is built and reported loaded in a later end of frame.
  std::shared_ptr<SceneOperation> LoadSceneAsync(const std::string& name, LoadSceneMode mode);
  std::shared_ptr<SceneOperation> UnloadSceneAsync(const std::string& name);
  // An empty scene, loaded at once (tests, tools, and the first scene of a bare runtime).
  SceneId CreateScene(const std::string& name);

  SceneId ActiveScene() const { return _active; }
  std::string ActiveSceneName() const;
  bool SetActiveScene(SceneId scene);
  const Scene* GetScene(SceneId id) const;
  const Scene* GetSceneByName(const std::string& name) const;  // first loaded scene of that name
  std::vector<Scene> LoadedScenes() const;                       // load order; not the kept-objects scene
  int SceneCount() const { return static_cast<int>(LoadedScenes().size()); }
  bool IsLoading() const { return !_operations.empty(); }
  SceneId KeptObjectsScene() const { return _kept; }

  using LoadedListener = std::function<void(const Scene&, LoadSceneMode)>;
  using UnloadedListener = std::function<void(const Scene&)>;
  int AddLoadedListener(LoadedListener listener);
  int AddUnloadedListener(UnloadedListener listener);
  void RemoveListener(int id);

  // End-of-frame step: moves every operation on by one stage.
  void Advance();
  // Unloads every scene now (runtime shutdown).
  void UnloadAll();

 private:
  void AdvanceLoad(SceneOperation& op);
  void AdvanceUnload(SceneOperation& op);
  void Unload(SceneId id);
  void NotifyLoaded(const Scene& scene, LoadSceneMode mode);

  Runtime& _runtime;
  SceneSource* _source = nullptr;
  std::vector<Scene> _scenes;
  SceneId _nextId = 1;
  SceneId _kept = 0;
  SceneId _active = 0;
  std::vector<std::shared_ptr<SceneOperation>> _operations;
  std::vector<std::pair<int, LoadedListener>> _loaded;
  std::vector<std::pair<int, UnloadedListener>> _unloaded;
  int _nextListener = 1;
};

}  // namespace tamo::engine
