// The path side of Crowd: destinations, what is left of the path, and moves that put the
// agent somewhere other than where its steering would.
#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <limits>

#include "engine/navigation/Crowd.h"
#include "engine/navigation/NavMath.h"
#include "engine/navigation/NavMesh.h"

namespace tamo::engine {
namespace {

using nav::Arr;
using nav::ToVector;

constexpr int kMaxCorners = 256;

// The request is made but its path is not ready. An agent with no target or a failed one is
// neither Pending nor Following, so PathPending and HasPath can both be false while a destination
// is set.
bool Pending(const dtCrowdAgent& agent) {
  return agent.targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
         agent.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         agent.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool Following(const dtCrowdAgent& agent) { return agent.targetState == DT_CROWDAGENT_TARGET_VALID; }

}  // namespace

bool Crowd::SetDestination(AgentId id, Vector3 destination) {
  Slot* slot = Find(id);
  if (!slot || slot->crowdIndex < 0) return false;
  Vector3 snapped;
  const dtPolyRef ref = _mesh.Nearest(destination, _def.searchExtents, snapped);
  // The slot is changed only after Detour accepts the request, so a refused destination leaves the
  // previous one in force.
  if (ref == 0 || !_crowd->requestMoveTarget(slot->crowdIndex, ref, Arr(snapped).data())) return false;
  slot->destination = snapped;
  slot->hasDestination = true;
  // An arrival recorded for the old destination must not make ReachedEndOfPath true for the new
  // one.
  ClearArrival(*slot);
  return true;
}

std::optional<Vector3> Crowd::Destination(AgentId id) const {
  const Slot* slot = Find(id);
  if (!slot || !slot->hasDestination) return std::nullopt;
  return slot->destination;
}

bool Crowd::PathPending(AgentId id) const {
  const Slot* slot = Find(id);
  const dtCrowdAgent* agent = slot ? Agent(*slot) : nullptr;
  return agent && slot->hasDestination && Pending(*agent);
}

bool Crowd::HasPath(AgentId id) const {
  const Slot* slot = Find(id);
  const dtCrowdAgent* agent = slot ? Agent(*slot) : nullptr;
  return agent && slot->hasDestination && Following(*agent);
}

bool Crowd::IsPathPartial(AgentId id) const {
  const Slot* slot = Find(id);
  const dtCrowdAgent* agent = slot ? Agent(*slot) : nullptr;
  return agent && slot->hasDestination && Following(*agent) && agent->partial;
}

bool Crowd::ReachedEndOfPath(AgentId id) const {
  const Slot* slot = Find(id);
  return slot && slot->crowdIndex >= 0 && slot->hasDestination && slot->arrived;
}

// A partial path has an end of its own, short of the destination, so reaching that end is not
// enough here.
bool Crowd::ReachedDestination(AgentId id) const { return ReachedEndOfPath(id) && !IsPathPartial(id); }

// Measures the rest of the path from the few corners the crowd already keeps for steering, which
// spares a straight path search. It gives nothing when those corners do not cover the whole rest.
std::optional<float> Crowd::NearEndDistance(const Slot& slot) const {
  const dtCrowdAgent* agent = Agent(slot);
  if (!agent || !Following(*agent)) return std::nullopt;
  // The crowd drops corners the agent already stands on, so no corners means it is there.
  if (agent->ncorners == 0) return dtVdist(agent->npos, agent->corridor.getTarget());
  // Without the end flag on the last kept corner there is more path behind it, and a sum would
  // come out too short.
  if ((agent->cornerFlags[agent->ncorners - 1] & DT_STRAIGHTPATH_END) == 0) return std::nullopt;
  // cornerVerts packs three floats per corner, so corner i starts at i * 3. An agent 3 away from
  // the first corner, with the second and last corner 4 further on, gives 3 + 4 = 7.
  float length = dtVdist(agent->npos, agent->cornerVerts);
  for (int i = 1; i < agent->ncorners; ++i)
    length += dtVdist(&agent->cornerVerts[(i - 1) * 3], &agent->cornerVerts[i * 3]);
  return length;
}

std::vector<Vector3> Crowd::PathCorners(AgentId id) const {
  const Slot* slot = Find(id);
  const dtCrowdAgent* agent = slot ? Agent(*slot) : nullptr;
  // A pending agent is let through as well: its corners come from whatever its corridor holds at
  // the moment, which may stop short of the destination.
  if (!agent || !slot->hasDestination || (!Following(*agent) && !Pending(*agent))) return {};
  const dtPathCorridor& corridor = agent->corridor;
  if (corridor.getPathCount() == 0) return {};
  std::vector<float> points(kMaxCorners * 3);
  int count = 0;
  if (dtStatusFailed(_mesh._query->findStraightPath(agent->npos, corridor.getTarget(), corridor.getPath(),
                                                    corridor.getPathCount(), points.data(), nullptr, nullptr,
                                                    &count, kMaxCorners)))
    return {};
  std::vector<Vector3> corners;
  corners.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) corners.push_back(ToVector(&points[static_cast<std::size_t>(i) * 3]));
  return corners;
}

float Crowd::RemainingDistance(AgentId id) const {
  const Slot* slot = Find(id);
  const dtCrowdAgent* agent = slot ? Agent(*slot) : nullptr;
  // Infinity, not 0, while there is no usable path, so a test for a short remaining distance
  // cannot pass before the path exists.
  if (!agent || !slot->hasDestination || !Following(*agent)) return std::numeric_limits<float>::infinity();
  if (const std::optional<float> nearEnd = NearEndDistance(*slot)) return *nearEnd;
  const std::vector<Vector3> corners = PathCorners(id);
  float length = 0;
  // The first corner is the agent's own position, so the sum from index 1 covers the whole way.
  for (std::size_t i = 1; i < corners.size(); ++i) length += Vector3::Distance(corners[i - 1], corners[i]);
  return length;
}

void Crowd::ResetPath(AgentId id) {
  Slot* slot = Find(id);
  if (!slot) return;
  if (slot->crowdIndex >= 0) _crowd->resetMoveTarget(slot->crowdIndex);
  slot->hasDestination = false;
  ClearArrival(*slot);
}

// Shared by Warp and SetNextPosition: snaps the position, restarts the agent there and, with
// keepPath, asks for a new path to the stored destination. Nothing is touched when no polygon is
// near. `simulated` is set even when the slot has no crowd agent; slot.position is left to the
// callers.
bool Crowd::Teleport(Slot& slot, Vector3 position, bool keepPath) {
  Vector3 snapped;
  const dtPolyRef ref = _mesh.Nearest(position, _def.searchExtents, snapped);
  if (ref == 0) return false;
  slot.simulated = snapped;
  if (dtCrowdAgent* agent = Agent(slot)) {
    // What the crowd does for a new agent, keeping the slot (and so the handle's index).
    agent->corridor.reset(ref, Arr(snapped).data());
    agent->boundary.reset();
    agent->partial = false;
    agent->topologyOptTime = 0;
    agent->targetReplanTime = 0;
    agent->nneis = 0;
    // Old corners and neighbours were gathered around the former place and would steer the agent
    // wrongly from the new one.
    agent->ncorners = 0;
    dtVset(agent->dvel, 0, 0, 0);
    dtVset(agent->nvel, 0, 0, 0);
    dtVset(agent->vel, 0, 0, 0);
    dtVcopy(agent->npos, Arr(snapped).data());
    agent->desiredSpeed = 0;
    agent->state = DT_CROWDAGENT_STATE_WALKING;
    // Must come before the request below, which sets this state itself; clearing it afterwards
    // would cancel the new target.
    agent->targetState = DT_CROWDAGENT_TARGET_NONE;
    if (keepPath && slot.hasDestination) {
      Vector3 target;
      const dtPolyRef targetRef = _mesh.Nearest(slot.destination, _def.searchExtents, target);
      // If the target cannot be requested again the destination is dropped, so the slot does not
      // claim one that the crowd is not heading for. The teleport itself still succeeds.
      if (targetRef == 0 || !_crowd->requestMoveTarget(slot.crowdIndex, targetRef, Arr(target).data()))
        slot.hasDestination = false;
    }
  }
  if (!keepPath) slot.hasDestination = false;
  ClearArrival(slot);
  return true;
}

bool Crowd::Warp(AgentId id, Vector3 position) {
  Slot* slot = Find(id);
  if (!slot || !Teleport(*slot, position, false)) return false;
  // Set whatever updatePosition says, unlike in SetNextPosition, where a caller that drives the
  // position itself keeps its own value.
  slot->position = slot->simulated;
  return true;
}

bool Crowd::SetNextPosition(AgentId id, Vector3 position) {
  Slot* slot = Find(id);
  if (!slot || !Teleport(*slot, position, true)) return false;
  if (slot->updatePosition) slot->position = slot->simulated;
  return true;
}

bool Crowd::Move(AgentId id, Vector3 delta) {
  Slot* slot = Find(id);
  dtCrowdAgent* agent = slot ? Agent(*slot) : nullptr;
  if (!agent || agent->state != DT_CROWDAGENT_STATE_WALKING) return false;
  // A NaN or infinite delta would otherwise end up in the corridor and the agent's position.
  if (!(std::isfinite(delta.x) && std::isfinite(delta.y) && std::isfinite(delta.z))) return false;
  const Vector3 target = ToVector(agent->npos) + delta;
  // The corridor slides its start along the surface and keeps the rest of the path.
  if (!agent->corridor.movePosition(Arr(target).data(), _mesh._query.get(),
                                    _crowd->getFilter(agent->params.queryFilterType)))
    return false;
  // The corridor may have stopped or deflected the move at a wall, so its position is taken over,
  // not the requested target.
  dtVcopy(agent->npos, agent->corridor.getPos());
  slot->simulated = ToVector(agent->npos);
  if (slot->updatePosition) slot->position = slot->simulated;
  return true;
}

}  // namespace tamo::engine
