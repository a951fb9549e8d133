/*
 * Walks an object to a point in one of two ways: by writing its transform along an arc, or by
 * giving the destination to its navigation agent. SetDestination stops the running routine, stores
 * the callback and starts the routine for the chosen way. Finished, failed and cancelled walks all
 * go through RestoreSettings, which resets the agent and calls the callback. On the navmesh way
 * that happens once the path is planned, not on arrival.
 */
#include "game/player/ForcedMove.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/scene/SceneObject.h"
#include "game/player/PlayerController.h"

namespace tamo {

using engine::NavMeshAgent;
using engine::Routine;
using engine::SceneObject;
using engine::Vector3;

namespace {

// Spherical interpolation of two position vectors: the direction turns about the world
// origin while the length changes linearly, so the walk is an arc, not a chord.
Vector3 SlerpPositions(Vector3 from, Vector3 to, float t) {
  t = std::clamp(t, 0.f, 1.f);
  // Returns the target itself, so the walk ends exactly on it without rounding from the rotation.
  if (t >= 1) return to;
  float fromLength = from.Magnitude();
  float toLength = to.Magnitude();
  // A point at the world origin has no direction to turn, so the positions are blended in a
  // straight line.
  if (fromLength < 1e-6f || toLength < 1e-6f) return Vector3::Lerp(from, to, t);
  Vector3 a = from * (1 / fromLength);
  Vector3 b = to * (1 / toLength);
  float dot = std::clamp(Vector3::Dot(a, b), -1.f, 1.f);
  float angle = std::acos(dot);
  // From (2, 0, 0) to (0, 0, 4) at t 0.5 the length is 3 and the turn 45 degrees, giving about
  // (2.12, 0, 2.12); a straight blend would give (1, 0, 2).
  float length = fromLength + (toLength - fromLength) * t;
  // Nearly equal directions have no usable cross product, so they must leave before the axis is
  // computed; a tiny axis further down then means opposite directions.
  if (angle < 1e-5f) return Vector3::Lerp(from, to, t);
  Vector3 axis = Vector3::Cross(a, b);
  if (axis.SqrMagnitude() < 1e-12f) {
    // Opposite directions: any axis at right angles does; prefer turning about world up.
    axis = std::fabs(a.y) < 0.99f ? Vector3::Cross(a, Vector3::Up()) : Vector3::Cross(a, Vector3::Right());
  }
  constexpr float RadToDeg = 57.29577951308232f;
  Vector3 direction = engine::Quaternion::AngleAxis(angle * t * RadToDeg, axis.Normalized()) * a;
  return direction * length;
}

PlayerController* OwnPlayer(const SceneObject* object) {
  if (object) return PlayerController::Instance(object->runtime());
  return PlayerController::Instance();
}

}  // namespace

// The routines use this object's members, so none may run on after it is gone.
ForcedMove::~ForcedMove() { _routineHandle.Stop(); }

void ForcedMove::SetDestination(SceneObject* thisObject, bool useNavmesh, Vector3 position,
                                Callback callback) {
  float duration = 0;
  if (!useNavmesh && thisObject) {
    // Derives the time from the player's speed: 10 units at speed 4 take 2.5 seconds. Without a
    // player or a positive speed it stays 0, and the walk reaches its end on the first frame.
    if (PlayerController* player = OwnPlayer(thisObject); player && player->speed > 0)
      duration = Vector3::Distance(thisObject->GetTransform().Position(), position) / player->speed;
  }
  SetDestination(thisObject, useNavmesh, position, duration, std::move(callback));
}

void ForcedMove::SetDestination(SceneObject* thisObject, bool useNavmesh, Vector3 position, float duration,
                                Callback callback) {
  _gameObject = thisObject;
  // Stored before the early exits below, because RestoreSettings calls whatever is stored and the
  // new caller must hear of a failed start.
  _callback = std::move(callback);
  // A new walk replaces the running one; only the new walk's end calls back.
  _routineHandle.Stop();
  if (!thisObject) {
    RestoreSettings();
    return;
  }
  if (!_agent) _agent = thisObject->GetComponent<NavMeshAgent>();
  if (!_agent) {
    RestoreSettings();
    return;
  }
  _isUsingNavmesh = useNavmesh;
  _enabled = true;
  engine::RoutineOptions options;
  options.segment = engine::Segment::Update;
  options.boundTo = thisObject;
  if (useNavmesh) {
    // A direct walk that was replaced midway has left the agent disabled, so it is enabled before
    // it gets a destination.
    _agent->SetEnabled(true);
    _routineHandle = thisObject->runtime().Routines().Start(NavmeshMovement(position, duration), options);
  } else {
    _routineHandle = thisObject->runtime().Routines().Start(Move(position, duration), options);
  }
}

void ForcedMove::StopAutoMove() {
  _routineHandle.Stop();
  RestoreSettings();
}

// Adds up the legs between corners: (0, 0, 0), (3, 0, 0), (3, 0, 4) gives 7. An invalid path or a
// single corner gives 0.
float ForcedMove::GetPathLength(const engine::NavPath& path) {
  if (!path.Valid()) return 0;
  float length = 0;
  for (size_t i = 1; i < path.corners.size(); ++i)
    length += Vector3::Distance(path.corners[i - 1], path.corners[i]);
  return length;
}

Routine ForcedMove::Move(Vector3 position, float duration) {
  SceneObject* object = _gameObject.Get();
  NavMeshAgent* agent = Agent();
  if (!object || !agent) {
    RestoreSettings();
    co_return;
  }
  agent->SetEnabled(false);
  if (PlayerController* player = OwnPlayer(object)) player->CmdSetState(PlayerController::State::RUNNING);
  float timer = 0;
  const Vector3 start = object->GetTransform().Position();
  const Vector3 end = position;
  while (true) {
    co_await engine::NextFrame();
    // The object may have been destroyed during the wait, so it is fetched again each frame.
    object = _gameObject.Get();
    if (!object) break;
    // Real time: the walk keeps its pace whatever the game speed.
    timer += object->runtime().Clock().UnscaledDeltaTime();
    float fraction = duration > 0 ? timer / duration : 1.f;
    object->GetTransform().SetPosition(SlerpPositions(start, end, fraction));
    // Checked after placing the object, so the last step has already put it on the end point. With
    // a duration of 0.5 and steps of 0.25 it arrives at the second step and the loop ends at the
    // third.
    if (timer > duration) break;
  }
  _enabled = false;
  RestoreSettings();
}

Routine ForcedMove::NavmeshMovement(Vector3 position, float duration) {
  NavMeshAgent* agent = Agent();
  if (!agent || !_gameObject || !agent->SetDestination(position)) {
    RestoreSettings();
    co_return;
  }
  // The wait also ends when the agent disappears, which is why agent, object and player are all
  // checked afterwards.
  co_await engine::While([this] {
    NavMeshAgent* a = Agent();
    return a && a->PathPending();
  });
  agent = Agent();
  SceneObject* object = _gameObject.Get();
  PlayerController* player = OwnPlayer(object);
  if (agent && agent->HasPath() && object && player) {
    float walkSpeed = player->speed;
    player->CmdSetState(PlayerController::State::RUNNING);
    if (duration > 0) walkSpeed = GetPathLength(agent->Path()) / duration;
    agent->SetSpeed(walkSpeed);
  }
  // The agent walks the rest of the way on its own; the bookkeeping ends with the plan.
  RestoreSettings();
}

void ForcedMove::RestoreSettings() {
  NavMeshAgent* agent = Agent();
  if (agent) {
    if (PlayerController* player = OwnPlayer(_gameObject.Get())) {
      agent->SetSpeed(player->speed);
      agent->SetEnabled(true);
    }
  }
  // Cleared before the callback runs, so a callback that starts another walk keeps the flag that
  // walk sets.
  _enabled = false;
  if (_callback) {
    // The callback stays stored, as the walk that set it may be asked about again.
    Callback callback = _callback;
    // Calls a local copy, since the callback may call SetDestination and so replace the stored one
    // while it is still running.
    callback();
  }
}

NavMeshAgent* ForcedMove::Agent() const { return _agent.Get(); }

}  // namespace tamo
