#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/FrameClock.h"
#include "engine/core/LogSink.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Services.h"
#include "engine/core/SlotList.h"
#include "engine/routines/Scheduler.h"
#include "engine/scene/SceneObject.h"

namespace tamo::engine {

class SceneManager;
class ContentLoader;
class AssetLoader;
class World;
class Platform;
class PreferencesStore;

struct RuntimeConfig {
  std::uint64_t seed = 1;
  // Where scenes, templates and records are read from.
  std::filesystem::path contentRoot;
  // The profile this device runs under (one machine can run several players).
  std::string profile = "default";
  // The preferences file of that profile; empty keeps preferences in memory.
  std::filesystem::path preferencesFile;
  std::vector<std::string> commandLine;
  // The slow segment runs about this often, in unscaled seconds.
  double slowSegmentInterval = 1.0 / 7.0;
  bool editor = false;  // whether the editor segment runs
  // Whether sound goes to the sound card; servers and tests leave it off and stay silent.
  bool audioDevice = false;
};

// Places in the frame where the subsystems outside the core step (networking, physics,
// rendering). Each place runs its hooks in the order they were added.
enum class FramePhase { PlatformEvents, NetworkReceive, Physics, Systems, NetworkSend, EndOfFrame, Render };

// One device: its clocks, random source, objects and scenes, scheduler, ECS world,
// platform services, preferences, log and the services of the game above. Nothing is
// shared between two runtimes, so one process can hold a host and several clients.
class Runtime {
 public:
  explicit Runtime(RuntimeConfig config = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime stepping on this thread (or made current by a Scope). Game code whose
  // static access has no object at hand reaches its device through this.
  static Runtime& current();
  static Runtime* CurrentOrNull();
  class Scope {
   public:
    explicit Scope(Runtime& runtime);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Runtime* _previous;
  };

  // One frame, `unscaledStep` seconds after the previous one.
  void Step(double unscaledStep);
  // Steps `frames` frames of `step` seconds each.
  void StepFrames(int frames, double step);

  const RuntimeConfig& Config() const { return _config; }
  FrameClock& Clock() { return _clock; }
  Random& Rng() { return _random; }
  LogSink& Log() { return _log; }
  Scheduler& Routines() { return _scheduler; }
  ObjectRegistry& Objects() { return _objects; }
  Services& GetServices() { return _services; }
  SceneManager& Scenes() { return *_scenes; }
  ContentLoader& Content() { return *_content; }
  AssetLoader& Assets() { return *_assets; }
  World& Ecs() { return *_world; }
  Platform& Device() { return *_platform; }
  PreferencesStore& Prefs() { return *_prefs; }

  // Starts a routine; with `owner` it ends when that object is destroyed.
  RoutineHandle StartRoutine(Routine routine, Segment segment = Segment::Update, Object* owner = nullptr);

  // --- scene objects ------------------------------------------------------------
  // A new, active root object in the active scene, or a child of `parent`.
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  // A new root object in the given loaded scene (content building).
  SceneObject* CreateObjectInScene(std::string name, SceneId scene);
  // Destruction happens at the end of the frame, or `delaySeconds` of game time later.
  void Destroy(Object* object, double delaySeconds = 0);
  // Keeps a root object (and its children) across single scene loads.
  void DontDestroyOnLoad(SceneObject* object);
  size_t ObjectCount() const { return _sceneObjects.size(); }

  // While a construction is open, new objects get no lifecycle calls; closing the
  // outermost one wakes every object made meanwhile, in creation order. Content
  // loading uses this so that Awake sees filled fields and whole trees.
  void BeginConstruction() { ++_constructionDepth; }
  void EndConstruction();

  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag) const;
  SceneObject* FindObjectByName(std::string_view name) const;
  std::vector<SceneObject*> RootObjects(int scene) const;

  // --- failures -----------------------------------------------------------------
  // Runs `call`; an exception escaping it goes to ReportException and the frame goes on.
  template <class F>
  void Guard(F&& call) {
    try {
      call();
    } catch (...) {
      ReportException(std::current_exception());
    }
  }
  // Hands an escaped exception to the log as an exception message, with the stack of
  // the place that caught it. What happens next is the log listeners' policy.
  void ReportException(std::exception_ptr error);

  // --- frame hooks --------------------------------------------------------------
  int AddFrameHook(FramePhase phase, std::function<void()> hook);
  void RemoveFrameHook(int id);

 private:
  friend class SceneObject;
  friend class Behaviour;
  friend class SceneManager;

  void RunHooks(FramePhase phase);
  void RunStarts();
  void RunUpdates(bool late);
  void TickSlowSegment();
  void EndOfFrame();

  SceneObject* Adopt(std::unique_ptr<SceneObject> object, SceneObject* parent, SceneId scene);
  void OnComponentAdded(Component& component);
  void RefreshActivation(SceneObject& object);
  void RefreshBehaviour(Behaviour& behaviour);
  void DestroyNow(SceneObject& object);
  void DestroyComponentNow(Component& component);
  void DestroySceneObjects(SceneId scene);  // every object of the scene, now
  void IndexTag(SceneObject& object);
  void Unindex(Component& component);
  void ForEachOfType(const std::type_info& type, const std::function<bool(Component*)>& matches,
                     const std::function<bool(Component*)>& visit, bool includeInactive) const;

  RuntimeConfig _config;
  LogSink _log;
  FrameClock _clock;
  Random _random;
  ObjectRegistry _objects{*this};
  Scheduler _scheduler;
  Services _services;
  std::unique_ptr<Platform> _platform;
  std::unique_ptr<PreferencesStore> _prefs;
  std::unique_ptr<World> _world;
  std::unique_ptr<SceneManager> _scenes;
  std::unique_ptr<ContentLoader> _content;
  std::unique_ptr<AssetLoader> _assets;

  std::vector<std::unique_ptr<SceneObject>> _sceneObjects;
  SlotList<Behaviour> _behaviours;  // creation order
  std::vector<Ref<Behaviour>> _pendingStart;
  std::vector<Ref<SceneObject>> _awaitingWake;
  int _constructionDepth = 0;
  struct PendingDestroy {
    ObjectRef object;
    double due;
  };
  std::vector<PendingDestroy> _pendingDestroy;
  // Tagged objects in the order they took the tag; components by their exact type. The
  // map's lists stay where they are, so members keep a pointer to theirs.
  std::unordered_map<std::string, SlotList<SceneObject>> _tags;
  std::map<std::type_index, SlotList<Component>> _byType;

  struct Hook {
    int id;
    FramePhase phase;
    std::function<void()> call;
  };
  std::vector<Hook> _hooks;
  int _nextHookId = 1;
  double _nextSlowTick = 0;
};

template <class T>
T* Runtime::FindObjectOfType(bool includeInactive) const {
  T* found = nullptr;
  ForEachOfType(
      typeid(T), [](Component* c) { return dynamic_cast<T*>(c) != nullptr; },
      [&](Component* c) {
        found = static_cast<T*>(c);
        return false;
      },
      includeInactive);
  return found;
}

template <class T>
std::vector<T*> Runtime::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> found;
  ForEachOfType(
      typeid(T), [](Component* c) { return dynamic_cast<T*>(c) != nullptr; },
      [&](Component* c) {
        found.push_back(static_cast<T*>(c));
        return true;
      },
      includeInactive);
  return found;
}

}  // namespace tamo::engine
