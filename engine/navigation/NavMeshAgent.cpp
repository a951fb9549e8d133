/*
 * Passes an agent's settings, commands and queries on to the crowd that currently holds it. The
 * authored values live in the component's own fields, so they can be read without a crowd, and
 * Params() gathers the numeric ones. Methods that talk to the crowd here look it up on each call,
 * test it for null and name the agent by Binding().agent.
 */
#include "engine/navigation/NavMeshAgent.h"

#include <limits>

#include "engine/navigation/Crowd.h"

namespace tamo::engine {

AgentParams NavMeshAgent::Params() const {
  AgentParams params;
  params.radius = _radius;
  params.height = _height;
  params.maxSpeed = _speed;
  params.maxAcceleration = _acceleration;
  params.angularSpeed = _angularSpeed;
  params.stoppingDistance = _stoppingDistance;
  return params;
}

void NavMeshAgent::SetSpeed(float speed) { SetParam(_speed, speed); }

void NavMeshAgent::SetAngularSpeed(float degreesPerSecond) { SetParam(_angularSpeed, degreesPerSecond); }

void NavMeshAgent::SetAcceleration(float acceleration) { SetParam(_acceleration, acceleration); }

void NavMeshAgent::SetStoppingDistance(float distance) { SetParam(_stoppingDistance, distance); }

void NavMeshAgent::SetRadius(float radius) { SetParam(_radius, radius); }

void NavMeshAgent::SetHeight(float height) { SetParam(_height, height); }

bool NavMeshAgent::Move(Vector3 delta) {
  Crowd* crowd = CurrentCrowd();
  if (!crowd || !crowd->Move(Binding().agent, delta)) return false;
  WriteTransform(false);
  return true;
}

// The flag is stored even without a crowd. With one, the crowd's copy is updated before the
// transform is written, so the write runs with both already holding the new value.
void NavMeshAgent::SetUpdatePosition(bool on) {
  _updatePosition = on;
  if (Crowd* crowd = CurrentCrowd()) {
    crowd->SetUpdatePosition(Binding().agent, on);
    WriteTransform(false);
  }
}

void NavMeshAgent::SetUpdateRotation(bool on) {
  _updateRotation = on;
  if (Crowd* crowd = CurrentCrowd()) crowd->SetUpdateRotation(Binding().agent, on);
}

// Shares Relocate with Warp and differs only in the second argument. The result is dropped, so the
// caller gets no sign of whether the position was accepted.
void NavMeshAgent::SetNextPosition(Vector3 position) { Relocate(position, true); }

bool NavMeshAgent::Warp(Vector3 position) { return Relocate(position, false); }

bool NavMeshAgent::SetDestination(Vector3 destination) {
  Crowd* crowd = CurrentCrowd();
  return crowd && crowd->SetDestination(Binding().agent, destination);
}

Vector3 NavMeshAgent::Destination() const {
  const Crowd* crowd = CurrentCrowd();
  const std::optional<Vector3> destination = crowd ? crowd->Destination(Binding().agent) : std::nullopt;
  // Falls back in two steps: the agent's position when it has no destination, the transform's when
  // there is no crowd. The fallback is evaluated even when a destination exists.
  return destination.value_or(crowd ? crowd->Position(Binding().agent) : GetTransform().Position());
}

bool NavMeshAgent::PathPending() const {
  const Crowd* crowd = CurrentCrowd();
  return crowd && crowd->PathPending(Binding().agent);
}

bool NavMeshAgent::HasPath() const {
  const Crowd* crowd = CurrentCrowd();
  return crowd && crowd->HasPath(Binding().agent);
}

float NavMeshAgent::RemainingDistance() const {
  const Crowd* crowd = CurrentCrowd();
  // Infinity makes a test such as "remaining distance below 1" fail when there is no crowd.
  return crowd ? crowd->RemainingDistance(Binding().agent) : std::numeric_limits<float>::infinity();
}

NavPath NavMeshAgent::Path() const {
  NavPath path;
  const Crowd* crowd = CurrentCrowd();
  if (!crowd || !crowd->HasPath(Binding().agent)) return path;
  path.corners = crowd->PathCorners(Binding().agent);
  // The status is set only once there is at least one corner; otherwise it keeps NavPath's
  // default.
  if (path.corners.empty()) return path;
  path.status = crowd->IsPathPartial(Binding().agent) ? NavPathStatus::Partial : NavPathStatus::Complete;
  return path;
}

void NavMeshAgent::ResetPath() {
  if (Crowd* crowd = CurrentCrowd()) crowd->ResetPath(Binding().agent);
}

bool NavMeshAgent::ReachedDestination() const {
  const Crowd* crowd = CurrentCrowd();
  return crowd && crowd->ReachedDestination(Binding().agent);
}

void NavMeshAgent::SetStopped(bool stopped) {
  _stopped = stopped;
  if (Crowd* crowd = CurrentCrowd()) crowd->SetStopped(Binding().agent, stopped);
}

}  // namespace tamo::engine
