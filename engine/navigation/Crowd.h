#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/CrowdTypes.h"

class dtCrowd;
struct dtCrowdAgent;

namespace tamo::engine {

class NavMesh;

// The agents walking one NavMesh (DetourCrowd): each follows its path to its destination,
// steering around the others, and never leaves the mesh. Update steps them all.
//
// Positions. The crowd simulates each agent's position (NextPosition). Position is what
// the agent's owner should place itself at: the simulated position while the agent
// updates the position (the default), frozen where it was while it does not; Warp moves
// both. Rotation likewise turns towards the walking direction only while the agent
// updates the rotation.
//
// Disabled agents keep their slot and position but leave the simulation (others no
// longer steer around them) and drop their path. Calls with a missing id do nothing and
// answer false, empty or zero.
class Crowd {
 public:
  // `mesh` must outlive the crowd. Fails with a message on a bad definition.
  static std::unique_ptr<Crowd> Create(NavMesh& mesh, const CrowdDef& def, std::string& error);
  ~Crowd();
  Crowd(const Crowd&) = delete;
  Crowd& operator=(const Crowd&) = delete;

  const CrowdDef& Definition() const { return _def; }
  NavMesh& Mesh() const { return _mesh; }

  // The agent stands at `position` snapped onto the mesh. Null when the crowd is full,
  // the parameters are invalid (or the radius is above the crowd's maximum), or there is
  // no mesh within the search extents.
  AgentId AddAgent(const AgentParams& params, Vector3 position);
  bool RemoveAgent(AgentId id);
  bool Contains(AgentId id) const { return Find(id) != nullptr; }
  int AgentCount() const { return _count; }

  // Steps every enabled agent by `dt` seconds; a dt that is not above 0 does nothing.
  void Update(float dt);

  Vector3 Position(AgentId id) const;
  Vector3 NextPosition(AgentId id) const;
  Vector3 Velocity(AgentId id) const;
  Quaternion Rotation(AgentId id) const;
  void SetRotation(AgentId id, Quaternion rotation);

  // The destination is snapped onto the mesh (within the search extents) and the path to
  // it is planned during the next updates. A destination with no mesh near it is refused:
  // false, and the agent keeps what it was doing.
  bool SetDestination(AgentId id, Vector3 destination);
  // The snapped destination, while the agent has one.
  std::optional<Vector3> Destination(AgentId id) const;
  bool PathPending(AgentId id) const;
  bool HasPath(AgentId id) const;
  // The destination cannot be reached: the path leads to the closest reachable point.
  bool IsPathPartial(AgentId id) const;
  // At the end of its path (within the stopping distance), and that end is the destination.
  bool ReachedDestination(AgentId id) const;
  // At the end of its path, reachable destination or not.
  bool ReachedEndOfPath(AgentId id) const;
  // Along the path; infinity while there is no path.
  float RemainingDistance(AgentId id) const;
  // The agent's position first, then each turn, the end of the path last; empty without a path.
  std::vector<Vector3> PathCorners(AgentId id) const;
  // Drops the destination and the path; the agent brakes to a halt.
  void ResetPath(AgentId id);

  // Teleports onto the mesh (the point snapped within the search extents), dropping the
  // path. Refused (false, the agent stays) when no mesh is near. Works on disabled agents.
  bool Warp(AgentId id, Vector3 position);
  // Like Warp for the simulated position only: the path to the destination is kept and replanned.
  bool SetNextPosition(AgentId id, Vector3 position);
  // Moves the agent by `delta` along the surface, sliding along walls it meets: the player's
  // own steering. False for a disabled agent or one off the mesh.
  bool Move(AgentId id, Vector3 delta);

  bool SetParams(AgentId id, const AgentParams& params);
  AgentParams Params(AgentId id) const;
  bool SetMaxSpeed(AgentId id, float speed);
  float MaxSpeed(AgentId id) const;
  // A stopped agent halts at once and keeps its path; moving on resumes it.
  void SetStopped(AgentId id, bool stopped);
  bool IsStopped(AgentId id) const;
  void SetUpdatePosition(AgentId id, bool on);
  bool UpdatesPosition(AgentId id) const;
  void SetUpdateRotation(AgentId id, bool on);
  bool UpdatesRotation(AgentId id) const;
  // Enabling puts the agent back on the mesh at its position; false if it no longer can be.
  bool SetEnabled(AgentId id, bool enabled);
  bool IsEnabled(AgentId id) const;
  bool IsOnMesh(AgentId id) const;

 private:
  struct Slot {
    std::uint32_t generation = 1;
    bool used = false;
    int crowdIndex = -1;  // -1 while disabled
    AgentParams params;
    Vector3 position;   // what the owner uses
    Vector3 simulated;  // kept here while the agent is out of the simulation
    Quaternion rotation = Quaternion::Identity();
    Vector3 destination;
    bool hasDestination = false;
    bool arrived = false;
    bool finalApproach = false;  // near the end: walls no longer repel it (see StepAgent)
    bool stopped = false;
    bool updatePosition = true;
    bool updateRotation = true;
  };

  Crowd(NavMesh& mesh, const CrowdDef& def);
  const Slot* Find(AgentId id) const;
  Slot* Find(AgentId id);
  dtCrowdAgent* Agent(const Slot& slot) const;
  bool Join(Slot& slot, Vector3 position);  // into the simulation at the snapped position
  void ApplyParams(const Slot& slot);
  void ClearArrival(Slot& slot);  // a new destination, position or path starts the approach over
  bool Teleport(Slot& slot, Vector3 position, bool keepPath);
  // Remaining distance when the end of the path is among the next corners, else nothing.
  std::optional<float> NearEndDistance(const Slot& slot) const;
  void StepAgent(Slot& slot, const dtCrowdAgent& agent, float dt);

  NavMesh& _mesh;
  CrowdDef _def;
  struct CrowdFree {
    void operator()(dtCrowd* crowd) const;
  };
  std::unique_ptr<dtCrowd, CrowdFree> _crowd;
  std::vector<Slot> _slots;
  std::vector<std::uint32_t> _free;
  int _count = 0;
};

}  // namespace tamo::engine
