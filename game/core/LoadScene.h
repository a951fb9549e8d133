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
// or loads and then unloads. Requests run strictly one at a time in creation order.
//
// How a request leaves the queue once its work is done:
// - an additive one destroys its object: on "scene loaded" for its own scene, or on
//   "scenes unloaded" when it had scenes to unload;
// - a non-additive one (a single load replaces the scenes but not this object) cannot
//   destroy itself that way; it leaves the queue by itself and stays, IsFinished() true,
//   until whoever created it destroys it;
// - a request whose scene could not be loaded, or with nothing to do, leaves as above
//   too, so one bad request never holds up the ones behind it.
class LoadScene : public engine::Behaviour {
 public:
  std::string loadScene;  // empty: nothing to load
  bool isAdditive = false;
  std::vector<std::string> unloadScenes;
  UnloadSceneOptions unloadSceneOptions = UnloadSceneOptions::UnloadAllEmbeddedSceneObjects;

  // Every live request of the device that has not finished, in creation order.
  static std::deque<engine::Ref<LoadScene>>& RunQueue();
  static std::deque<engine::Ref<LoadScene>>& RunQueue(engine::Runtime& runtime);

  // "scene loaded" listener: destroys the request's object when the argument names its scene.
  void DestroyOnSceneLoad(const std::any& arg);
  // "scenes unloaded" listener: destroys the request's object.
  void DestroyAfterUnloadScenes(const std::any& arg);

  // The request has done its work and left the queue.
  bool IsFinished() const { return _finished; }
  const engine::RoutineHandle& StartHandle() const { return _startHandle; }

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  engine::Routine StartRoutine();
  engine::Routine LoadSceneAndUnloadScenes();
  bool IsHeadOfQueue();
  // Leaves the queue once the work is done: additive requests go, others stay finished.
  void Finish();

  engine::RoutineHandle _startHandle;
  bool _unregisterSceneLoad = false;
  bool _unregisterSceneUnload = false;
  bool _finished = false;
};

}  // namespace tamo
