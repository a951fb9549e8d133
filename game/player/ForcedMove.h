#pragma once

#include <functional>

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"

namespace tamo::engine {
class NavMeshAgent;
class SceneObject;
struct NavPath;
}  // namespace tamo::engine

namespace tamo {

// Walks a character to a destination without the player's input, then calls back. Every
// player character owns one. The walk is a per-frame routine bound to the walked object;
// starting a walk while one runs replaces it, and only the newest walk's end calls back.
class ForcedMove {
 public:
  using Callback = std::function<void()>;

  ForcedMove() = default;
  ForcedMove(const ForcedMove&) = delete;
  ForcedMove& operator=(const ForcedMove&) = delete;
  ~ForcedMove();

  // Without a duration: a straight walk lasts distance / the local player's speed; a mesh
  // walk keeps the agent's own pace.
  void SetDestination(engine::SceneObject* thisObject, bool useNavmesh, engine::Vector3 position,
                      Callback callback);
  void SetDestination(engine::SceneObject* thisObject, bool useNavmesh, engine::Vector3 position,
                      float duration, Callback callback);
  // Stops the running walk and ends it as if it had finished.
  void StopAutoMove();

  static float GetPathLength(const engine::NavPath& path);

  // True while a walk runs; the player's own per-frame step stands still meanwhile.
  bool enabled() const { return _enabled; }
  bool isUsingNavmesh() const { return _isUsingNavmesh; }

 private:
  engine::Routine Move(engine::Vector3 position, float duration);
  engine::Routine NavmeshMovement(engine::Vector3 position, float duration);
  void RestoreSettings();
  engine::NavMeshAgent* Agent() const;

  bool _enabled = false;
  bool _isUsingNavmesh = false;
  engine::RoutineHandle _routineHandle;
  engine::Ref<engine::SceneObject> _gameObject;
  engine::Ref<engine::NavMeshAgent> _agent;
  Callback _callback;
};

}  // namespace tamo
