#pragma once

#include "engine/navigation/CrowdAgentBehaviour.h"
#include "engine/navigation/NavMesh.h"

namespace tamo::engine {

class ComponentTypes;

// A character walked on the navigation mesh: either steered by its owner (Move, the
// player's stick) or walking a path to a destination on its own. It never leaves the
// mesh. Disabling the behaviour takes it out of the crowd and drops its path; enabling
// puts it on the mesh under its transform again.
//
// Authored fields: speed, angularSpeed, acceleration, stoppingDistance, radius, height,
// updatePosition, updateRotation.
class NavMeshAgent : public CrowdAgentBehaviour {
 public:
  float Speed() const { return _speed; }
  void SetSpeed(float speed);
  float AngularSpeed() const { return _angularSpeed; }  // degrees per second
  void SetAngularSpeed(float degreesPerSecond);
  float Acceleration() const { return _acceleration; }
  void SetAcceleration(float acceleration);
  float StoppingDistance() const { return _stoppingDistance; }
  void SetStoppingDistance(float distance);
  float Radius() const { return _radius; }
  void SetRadius(float radius);
  float Height() const { return _height; }
  void SetHeight(float height);

  // Moves by `delta` along the surface, sliding along walls; the path, if any, is kept.
  // False while the agent is off the mesh.
  bool Move(Vector3 delta);

  // Whether the transform follows the agent. Switching it back on moves the transform
  // to the agent's next position.
  bool UpdatePosition() const { return _updatePosition; }
  void SetUpdatePosition(bool on);
  bool UpdateRotation() const { return _updateRotation; }
  void SetUpdateRotation(bool on);

  // The simulated position, which the transform follows while UpdatePosition is on.
  // Setting it teleports the simulation there (the transform too while it follows) and
  // keeps the destination. While the behaviour is disabled it is where the agent will
  // join the mesh on enable.
  void SetNextPosition(Vector3 position);
  // Teleports the agent and its transform onto the mesh at `position` (another room's
  // mesh too), dropping the path. False, and nothing moves, when no mesh is near.
  bool Warp(Vector3 position);

  // Plans a path to `destination` over the next frames. False when the agent is off the
  // mesh or no mesh is near the destination.
  bool SetDestination(Vector3 destination);
  // The destination (snapped onto the mesh) while there is one, else the agent's position.
  Vector3 Destination() const;
  bool PathPending() const;
  bool HasPath() const;
  // Along the path; infinity while there is none.
  float RemainingDistance() const;
  // The current path: its status and corners from the agent's position to the end.
  NavPath Path() const;
  void ResetPath();
  // At the end of its path, within the stopping distance.
  bool ReachedDestination() const;

  // A stopped agent halts at once and keeps its path.
  bool IsStopped() const { return _stopped; }
  void SetStopped(bool stopped);

 protected:
  AgentParams Params() const override;

 private:
  friend void RegisterNavigationComponents(ComponentTypes& types);

  float _speed = 3.5f;
  float _angularSpeed = 120;
  float _acceleration = 8;
  float _stoppingDistance = 0;
  float _radius = 0.5f;
  float _height = 2;
};

}  // namespace tamo::engine
