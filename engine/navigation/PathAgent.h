#pragma once

#include <optional>

#include "engine/navigation/CrowdAgentBehaviour.h"

namespace tamo::engine {

class ComponentTypes;

// An enemy's path follower: give it a destination and it searches a path there and
// walks it, turning towards where it goes. The destination is kept while the agent is
// off the mesh (disabled, or its room not loaded yet) and searched once it is on one.
//
// Authored fields: maxSpeed, rotationSpeed, acceleration, endReachedDistance, radius,
// height, canMove, enableRotation.
class PathAgent : public CrowdAgentBehaviour {
 public:
  float MaxSpeed() const { return _maxSpeed; }
  void SetMaxSpeed(float speed);
  float RotationSpeed() const { return _rotationSpeed; }  // degrees per second
  void SetRotationSpeed(float degreesPerSecond);
  float Acceleration() const { return _acceleration; }
  void SetAcceleration(float acceleration);
  // How close to the end of its path counts as there.
  float EndReachedDistance() const { return _endReachedDistance; }
  void SetEndReachedDistance(float distance);
  float Radius() const { return _radius; }
  void SetRadius(float radius);

  // Whether it moves at all. A held agent stops at once; its path and destination stay.
  bool CanMove() const { return _canMove; }
  void SetCanMove(bool canMove);
  bool EnableRotation() const { return _updateRotation; }
  void SetEnableRotation(bool on);

  // Setting the destination starts a path search to it.
  std::optional<Vector3> Destination() const { return _destination; }
  void SetDestination(Vector3 destination);
  void ClearDestination();
  // Searches the path to the destination again from where the agent stands.
  void SearchPath();
  bool PathPending() const;

  // At its destination (within EndReachedDistance); false without one.
  bool ReachedDestination() const;
  // At the end of its path, which stops short of an unreachable destination.
  bool ReachedEndOfPath() const;
  float RemainingDistance() const;
  // The next corner of its path it walks towards; its position without a path.
  Vector3 SteeringTarget() const;

  // Puts the agent at `position` on the mesh there (another room's mesh too); the
  // destination is searched again from there unless `clearPath`.
  bool Teleport(Vector3 position, bool clearPath = true);

 protected:
  AgentParams Params() const override;
  void OnJoined() override;

 private:
  friend void RegisterNavigationComponents(ComponentTypes& types);

  float _maxSpeed = 3.5f;
  float _rotationSpeed = 360;
  float _acceleration = 20;
  float _endReachedDistance = 0.2f;
  float _radius = 0.5f;
  float _height = 2;
  bool _canMove = true;
  std::optional<Vector3> _destination;
};

}  // namespace tamo::engine
