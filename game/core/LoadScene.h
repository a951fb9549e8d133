#pragma once

#include <any>
#include <deque>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "game/core/SceneLoader.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo {

// An authored scene-load request on an object kept across scene changes. When enabled
// it waits for the loader, for the loader to be idle and for its turn in the device's
// first-in first-out queue of requests, then loads `loadScene`, unloads `unloadScenes`,
// or loads and then unloads. Requests run strictly one at a time in creation order: a
// request is in the queue from the moment it is made, also on an inactive object (whose
// behaviours wake only when it is activated), so an earlier request that is not active
// yet holds back the later ones until it is activated and has run, or is destroyed.
//
// How a request leaves the queue once its work is done:
// - an additive one destroys its object: on "scene loaded" for its own scene, or on
//   "scenes unloaded" when it had scenes to unload (or, when its scene could not be
//   loaded at all, as soon as the loader has given up);
// - a non-additive one (a single load replaces the scenes but not this object) cannot
//   destroy itself that way: it stays at the head of the queue, IsFinished() true, and
//   holds back the requests behind it until whoever created it destroys its object;
// - one with nothing to load or unload leaves the queue at once, so an empty request
//   never holds up the ones behind it; its object stays.
class LoadScene : public engine::Behaviour {
 public:
  std::string loadScene;  // empty: nothing to load
  bool isAdditive = false;
  std::vector<std::string> unloadScenes;
  UnloadSceneOptions unloadSceneOptions = UnloadSceneOptions::UnloadAllEmbeddedSceneObjects;

  // Every live request of the device, in creation order, until it is destroyed (or, with
  // nothing to do, has run).
  static std::deque<engine::Ref<LoadScene>>& RunQueue();
  static std::deque<engine::Ref<LoadScene>>& RunQueue(engine::Runtime& runtime);

  // "scene loaded" listener: destroys the request's object when the argument names its scene.
  void DestroyOnSceneLoad(const std::any& arg);
  // "scenes unloaded" listener: destroys the request's object.
  void DestroyAfterUnloadScenes(const std::any& arg);

  // The request has done its work: its load and unloads are over (a non-additive request
  // now waits for its creator to destroy it).
  bool IsFinished() const { return _finished; }
  const engine::RoutineHandle& StartHandle() const { return _startHandle; }

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  engine::Routine StartRoutine();
  engine::Routine LoadSceneAndUnloadScenes();
  bool IsHeadOfQueue();
  // The work is done: an additive request that is still there goes, others wait for
  // their creator.
  void Finish();
  void LeaveQueue();

  engine::RoutineHandle _startHandle;
  bool _unregisterSceneLoad = false;
  bool _unregisterSceneUnload = false;
  bool _finished = false;
  bool _queued = false;  // has joined the queue (and, once it leaves, never joins again)
};

}  // namespace tamo
