/*
 * Drives a crowd agent towards a stored destination. The members hold what is wanted, while the
 * crowd reached through CurrentCrowd holds what is running; setters store first and pass the value
 * on only if there is a crowd. OnJoined then replays the hold state and the destination, so both
 * can be set before the agent is on a mesh.
 */
#include "engine/navigation/PathAgent.h"

#include <limits>

#include "engine/navigation/Crowd.h"

namespace tamo::engine {

// Translates to the crowd's names: _rotationSpeed, in degrees per second, becomes angularSpeed,
// and _endReachedDistance becomes stoppingDistance.
AgentParams PathAgent::Params() const {
  AgentParams params;
  params.radius = _radius;
  params.height = _height;
  params.maxSpeed = _maxSpeed;
  params.maxAcceleration = _acceleration;
  params.angularSpeed = _rotationSpeed;
  params.stoppingDistance = _endReachedDistance;
  return params;
}

void PathAgent::SetMaxSpeed(float speed) { SetParam(_maxSpeed, speed); }

void PathAgent::SetRotationSpeed(float degreesPerSecond) { SetParam(_rotationSpeed, degreesPerSecond); }

void PathAgent::SetAcceleration(float acceleration) { SetParam(_acceleration, acceleration); }

void PathAgent::SetEndReachedDistance(float distance) { SetParam(_endReachedDistance, distance); }

void PathAgent::SetRadius(float radius) { SetParam(_radius, radius); }

void PathAgent::SetCanMove(bool canMove) {
  _canMove = canMove;
  _stopped = !canMove;
  if (Crowd* crowd = CurrentCrowd()) crowd->SetStopped(Binding().agent, _stopped);
}

void PathAgent::SetEnableRotation(bool on) {
  _updateRotation = on;
  if (Crowd* crowd = CurrentCrowd()) crowd->SetUpdateRotation(Binding().agent, on);
}

void PathAgent::SetDestination(Vector3 destination) {
  _destination = destination;
  SearchPath();
}

void PathAgent::ClearDestination() {
  // If the stored destination stayed, the next OnJoined would search a path to it again.
  _destination.reset();
  if (Crowd* crowd = CurrentCrowd()) crowd->ResetPath(Binding().agent);
}

void PathAgent::SearchPath() {
  Crowd* crowd = CurrentCrowd();
  if (!crowd || !_destination) return;
  // A destination with no mesh near it leaves the agent on its old path; the wanted one
  // is kept and searched again on the next request or mesh change.
  crowd->SetDestination(Binding().agent, *_destination);
}

void PathAgent::OnJoined() {
  // Content fills _canMove directly, without SetCanMove, so _stopped is derived from it here. The
  // hold is sent before the search, so a held agent gets its path without setting off.
  _stopped = !_canMove;
  if (Crowd* crowd = CurrentCrowd()) crowd->SetStopped(Binding().agent, _stopped);
  SearchPath();
}

bool PathAgent::PathPending() const {
  const Crowd* crowd = CurrentCrowd();
  return crowd && crowd->PathPending(Binding().agent);
}

bool PathAgent::ReachedDestination() const {
  const Crowd* crowd = CurrentCrowd();
  return crowd && _destination && crowd->ReachedDestination(Binding().agent);
}

bool PathAgent::ReachedEndOfPath() const {
  const Crowd* crowd = CurrentCrowd();
  return crowd && _destination && crowd->ReachedEndOfPath(Binding().agent);
}

float PathAgent::RemainingDistance() const {
  const Crowd* crowd = CurrentCrowd();
  // Infinity makes a test such as "closer than 1" come out false while there is no crowd.
  return crowd ? crowd->RemainingDistance(Binding().agent) : std::numeric_limits<float>::infinity();
}

Vector3 PathAgent::SteeringTarget() const {
  const Crowd* crowd = CurrentCrowd();
  if (!crowd) return NextPosition();
  const std::vector<Vector3> corners = crowd->PathCorners(Binding().agent);
  // Index 1 is the next corner. A list of one or none has no corner ahead, so the agent's own
  // position is returned.
  return corners.size() > 1 ? corners[1] : crowd->NextPosition(Binding().agent);
}

bool PathAgent::Teleport(Vector3 position, bool clearPath) {
  // When the move is refused the destination is left as it was, even if clearPath is set.
  if (!Relocate(position, !clearPath)) return false;
  if (clearPath) ClearDestination();
  return true;
}

}  // namespace tamo::engine
