/*
 * Keeps a record for each agent in _slots and mirrors the enabled ones into a dtCrowd, which does
 * the steering. Create checks the definition and sets up the dtCrowd; AddAgent then fills a slot
 * and Join enters it into the simulation. Update advances the dtCrowd first and then lets
 * StepAgent copy results back into each slot and decide on arrival. Changes to speed or steering
 * flags go through ApplyParams, which rebuilds the Detour parameters from the slot. Callers hold
 * an index with a generation, which Find checks before a slot is used.
 */
#include "engine/navigation/Crowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/navigation/NavMath.h"
#include "engine/navigation/NavMesh.h"

namespace tamo::engine {
namespace {

using nav::Arr;
using nav::ToVector;

bool Finite(float v) { return std::isfinite(v); }

// The finite checks turn away NaN and infinity. The radius is held to maxRadius because Create
// sized the dtCrowd for agents up to that radius.
bool ParamsValid(const AgentParams& p, float maxRadius) {
  return Finite(p.radius) && p.radius > 0 && p.radius <= maxRadius && Finite(p.height) && p.height > 0 &&
         Finite(p.maxSpeed) && p.maxSpeed >= 0 && Finite(p.maxAcceleration) && p.maxAcceleration >= 0 &&
         Finite(p.angularSpeed) && p.angularSpeed >= 0 && Finite(p.stoppingDistance) &&
         p.stoppingDistance >= 0 && Finite(p.separationWeight) && p.separationWeight >= 0 &&
         p.avoidance <= AvoidanceQuality::High;
}

// A halted agent gets speed 0 here while its own AgentParams keep the real value, so a later call
// can restore it.
dtCrowdAgentParams ToDetour(const AgentParams& p, bool halted, bool finalApproach) {
  dtCrowdAgentParams out{};
  out.radius = p.radius;
  out.height = p.height;
  out.maxAcceleration = p.maxAcceleration;
  out.maxSpeed = halted ? 0 : p.maxSpeed;
  // Both ranges grow with the agent: a radius of 0.5 gives 6 for collision queries and 15 for path
  // optimization.
  out.collisionQueryRange = p.radius * 12;
  out.pathOptimizationRange = p.radius * 30;
  out.separationWeight = p.separationWeight;
  out.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
  if (p.separationWeight > 0) out.updateFlags |= DT_CROWD_SEPARATION;
  if (p.avoidance != AvoidanceQuality::None && !finalApproach) {
    out.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    // None never gets here, so the value less one serves as an index into the settings that
    // SetAvoidanceLevels stores.
    out.obstacleAvoidanceType = static_cast<unsigned char>(static_cast<int>(p.avoidance) - 1);
  }
  return out;
}

// The four avoidance settings, from cheap to thorough.
void SetAvoidanceLevels(dtCrowd& crowd) {
  struct Level {
    unsigned char divs, rings, depth;
  };
  constexpr Level kLevels[] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
  // Copies the settings dtCrowd's init put in place, so the fields not set in the loop keep
  // Detour's defaults. This must therefore run after init.
  dtObstacleAvoidanceParams params = *crowd.getObstacleAvoidanceParams(0);
  for (int i = 0; i < 4; ++i) {
    params.velBias = 0.5f;
    params.adaptiveDivs = kLevels[i].divs;
    params.adaptiveRings = kLevels[i].rings;
    params.adaptiveDepth = kLevels[i].depth;
    crowd.setObstacleAvoidanceParams(i, &params);
  }
}

}  // namespace

void Crowd::CrowdFree::operator()(dtCrowd* crowd) const { dtFreeCrowd(crowd); }

Crowd::Crowd(NavMesh& mesh, const CrowdDef& def) : _mesh(mesh), _def(def) {}
Crowd::~Crowd() = default;

std::unique_ptr<Crowd> Crowd::Create(NavMesh& mesh, const CrowdDef& def, std::string& error) {
  if (def.maxAgents < 1) {
    error = "crowd needs room for at least one agent";
    return nullptr;
  }
  if (!Finite(def.maxAgentRadius) || def.maxAgentRadius <= 0) {
    error = "crowd's maximum agent radius must be above 0";
    return nullptr;
  }
  const Vector3 e = def.searchExtents;
  if (!(Finite(e.x) && Finite(e.y) && Finite(e.z) && e.x >= 0 && e.y >= 0 && e.z >= 0)) {
    error = "crowd's search extents must be 0 or more";
    return nullptr;
  }
  std::unique_ptr<Crowd> crowd(new Crowd(mesh, def));
  crowd->_crowd.reset(dtAllocCrowd());
  if (!crowd->_crowd || !crowd->_crowd->init(def.maxAgents, def.maxAgentRadius, mesh._mesh.get())) {
    error = "crowd could not be set up (out of memory)";
    return nullptr;
  }
  SetAvoidanceLevels(*crowd->_crowd);
  // AddAgent appends only when _free is empty, when every slot is in use and _count is below
  // maxAgents. The vector thus stays within this reserve and does not move its slots.
  crowd->_slots.reserve(static_cast<std::size_t>(def.maxAgents));
  return crowd;
}

const Crowd::Slot* Crowd::Find(AgentId id) const {
  if (id.IsNull() || id.index >= _slots.size()) return nullptr;
  const Slot& slot = _slots[id.index];
  // A removed agent's slot may be in use again by another; the generation tells the two apart, so
  // an old id finds nothing.
  return slot.used && slot.generation == id.generation ? &slot : nullptr;
}

Crowd::Slot* Crowd::Find(AgentId id) { return const_cast<Slot*>(std::as_const(*this).Find(id)); }

// Null while the agent is disabled, so callers must check it even after Find succeeded.
dtCrowdAgent* Crowd::Agent(const Slot& slot) const {
  return slot.crowdIndex >= 0 ? _crowd->getEditableAgent(slot.crowdIndex) : nullptr;
}

// Changes the slot only on success: with no mesh nearby or no room in the dtCrowd, crowdIndex and
// simulated keep their values.
bool Crowd::Join(Slot& slot, Vector3 position) {
  Vector3 snapped;
  if (_mesh.Nearest(position, _def.searchExtents, snapped) == 0) return false;
  const dtCrowdAgentParams params = ToDetour(slot.params, slot.stopped, false);
  const int index = _crowd->addAgent(Arr(snapped).data(), &params);
  if (index < 0) return false;
  slot.crowdIndex = index;
  slot.simulated = snapped;
  return true;
}

// Does nothing for a disabled agent; its stored params and stopped flag reach Detour when Join
// runs again.
void Crowd::ApplyParams(const Slot& slot) {
  if (slot.crowdIndex < 0) return;
  const dtCrowdAgentParams params = ToDetour(slot.params, slot.stopped || slot.arrived, slot.finalApproach);
  _crowd->updateAgentParameters(slot.crowdIndex, &params);
}

// Arrival holds the agent's speed at 0 and the final approach switches avoidance off; clearing
// both flags restores the normal parameters.
void Crowd::ClearArrival(Slot& slot) {
  if (!slot.arrived && !slot.finalApproach) return;
  slot.arrived = false;
  slot.finalApproach = false;
  ApplyParams(slot);
}

AgentId Crowd::AddAgent(const AgentParams& params, Vector3 position) {
  if (!ParamsValid(params, _def.maxAgentRadius) || _count >= _def.maxAgents) return {};
  const bool reused = !_free.empty();
  const std::uint32_t index = reused ? _free.back() : static_cast<std::uint32_t>(_slots.size());
  if (!reused) _slots.emplace_back();
  Slot& slot = _slots[index];
  // The generation must survive the reset, or ids handed out for this slot's earlier agents could
  // match again.
  const std::uint32_t generation = slot.generation;
  slot = Slot{};
  slot.generation = generation;
  slot.params = params;
  if (!Join(slot, position)) {
    // A newly appended slot goes on the free list when joining fails, so the next call can use it.
    // A reused index is still on the list, since it is popped only after success.
    if (!reused) _free.push_back(index);
    return {};
  }
  if (reused) _free.pop_back();
  slot.used = true;
  slot.position = slot.simulated;
  ++_count;
  return {index, slot.generation};
}

bool Crowd::RemoveAgent(AgentId id) {
  Slot* slot = Find(id);
  if (!slot) return false;
  if (slot->crowdIndex >= 0) _crowd->removeAgent(slot->crowdIndex);
  slot->used = false;
  slot->crowdIndex = -1;
  if (++slot->generation == 0) slot->generation = 1;  // zero stays the null id's
  _free.push_back(id.index);
  --_count;
  return true;
}

void Crowd::Update(float dt) {
  // Written as a negated test so that NaN is turned away too.
  if (!(dt > 0) || !Finite(dt)) return;
  _crowd->update(dt, nullptr);
  for (Slot& slot : _slots)
    if (slot.used && slot.crowdIndex >= 0) StepAgent(slot, *_crowd->getAgent(slot.crowdIndex), dt);
}

void Crowd::StepAgent(Slot& slot, const dtCrowdAgent& agent, float dt) {
  slot.simulated = ToVector(agent.npos);
  if (slot.updatePosition) slot.position = slot.simulated;
  if (slot.updateRotation) {
    // Height is dropped so the agent stays upright on slopes. The limit of 0.01 is on the squared
    // length, so below a speed of 0.1 the rotation holds; LookRotation would turn a zero heading
    // into the identity.
    const Vector3 heading{agent.vel[0], 0, agent.vel[2]};
    if (heading.SqrMagnitude() > 0.01f)
      slot.rotation = Quaternion::RotateTowards(slot.rotation, Quaternion::LookRotation(heading),
                                                slot.params.angularSpeed * dt);
  }
  // Arrival, with a little slack before leaving it again so that a nudged agent does not
  // start and stop on alternate frames. Avoidance treats the mesh's edges as obstacles and
  // holds an agent short of a destination that lies on an edge, so it is off for the last
  // couple of radii; separation still keeps agents apart there.
  const std::optional<float> remaining = slot.hasDestination ? NearEndDistance(slot) : std::nullopt;
  // The floor of 0.02 gives an agent with a stopping distance of 0 a range it can actually reach.
  const float stop = std::max(slot.params.stoppingDistance, 0.02f);
  // With a stopping distance of 1 the agent arrives at 1 and leaves that state only beyond 1.55.
  // Without a remaining distance it counts as not arrived.
  const bool arrived = remaining && *remaining <= (slot.arrived ? stop * 1.5f + 0.05f : stop);
  const bool finalApproach = remaining && *remaining <= slot.params.radius * 2;
  // The parameters are sent to Detour only when a flag flips, not on every step.
  if (arrived != slot.arrived || finalApproach != slot.finalApproach) {
    slot.arrived = arrived;
    slot.finalApproach = finalApproach;
    ApplyParams(slot);
  }
}

Vector3 Crowd::Position(AgentId id) const {
  const Slot* slot = Find(id);
  return slot ? slot->position : Vector3::Zero();
}

Vector3 Crowd::NextPosition(AgentId id) const {
  const Slot* slot = Find(id);
  return slot ? slot->simulated : Vector3::Zero();
}

Vector3 Crowd::Velocity(AgentId id) const {
  const Slot* slot = Find(id);
  const dtCrowdAgent* agent = slot ? Agent(*slot) : nullptr;
  return agent ? ToVector(agent->vel) : Vector3::Zero();
}

Quaternion Crowd::Rotation(AgentId id) const {
  const Slot* slot = Find(id);
  return slot ? slot->rotation : Quaternion::Identity();
}

void Crowd::SetRotation(AgentId id, Quaternion rotation) {
  if (Slot* slot = Find(id)) slot->rotation = rotation;
}

bool Crowd::SetParams(AgentId id, const AgentParams& params) {
  Slot* slot = Find(id);
  if (!slot || !ParamsValid(params, _def.maxAgentRadius)) return false;
  slot->params = params;
  ApplyParams(*slot);
  return true;
}

AgentParams Crowd::Params(AgentId id) const {
  const Slot* slot = Find(id);
  return slot ? slot->params : AgentParams{};
}

bool Crowd::SetMaxSpeed(AgentId id, float speed) {
  const Slot* slot = Find(id);
  if (!slot) return false;
  // Works on a copy and goes through SetParams, so a negative or non-finite speed is refused and
  // the old one stays.
  AgentParams params = slot->params;
  params.maxSpeed = speed;
  return SetParams(id, params);
}

float Crowd::MaxSpeed(AgentId id) const {
  const Slot* slot = Find(id);
  return slot ? slot->params.maxSpeed : 0;
}

void Crowd::SetStopped(AgentId id, bool stopped) {
  Slot* slot = Find(id);
  if (!slot || slot->stopped == stopped) return;
  slot->stopped = stopped;
  // Speed 0 alone would let the agent coast while it brakes within its acceleration limit;
  // clearing the velocities halts it at once.
  if (dtCrowdAgent* agent = Agent(*slot); agent && stopped) {
    dtVset(agent->vel, 0, 0, 0);
    dtVset(agent->dvel, 0, 0, 0);
    dtVset(agent->nvel, 0, 0, 0);
    agent->desiredSpeed = 0;
  }
  ApplyParams(*slot);
}

bool Crowd::IsStopped(AgentId id) const {
  const Slot* slot = Find(id);
  return slot && slot->stopped;
}

void Crowd::SetUpdatePosition(AgentId id, bool on) {
  Slot* slot = Find(id);
  if (!slot) return;
  slot->updatePosition = on;
  // The owner's position may have been frozen for a while, so it jumps to the simulated one here
  // instead of waiting for the next Update.
  if (on) slot->position = slot->simulated;
}

bool Crowd::UpdatesPosition(AgentId id) const {
  const Slot* slot = Find(id);
  return slot && slot->updatePosition;
}

void Crowd::SetUpdateRotation(AgentId id, bool on) {
  if (Slot* slot = Find(id)) slot->updateRotation = on;
}

bool Crowd::UpdatesRotation(AgentId id) const {
  const Slot* slot = Find(id);
  return slot && slot->updateRotation;
}

bool Crowd::SetEnabled(AgentId id, bool enabled) {
  Slot* slot = Find(id);
  if (!slot) return false;
  if (enabled == (slot->crowdIndex >= 0)) return true;
  if (!enabled) {
    _crowd->removeAgent(slot->crowdIndex);
    // Must be reset before ClearArrival, whose ApplyParams would otherwise write to the dtCrowd
    // entry just removed.
    slot->crowdIndex = -1;
    slot->hasDestination = false;
    ClearArrival(*slot);
    return true;
  }
  // Rejoins from the simulated position, as the owner's may be frozen elsewhere. On failure the
  // agent stays disabled and can be tried again.
  if (!Join(*slot, slot->simulated)) return false;
  if (slot->updatePosition) slot->position = slot->simulated;
  return true;
}

bool Crowd::IsEnabled(AgentId id) const {
  const Slot* slot = Find(id);
  return slot && slot->crowdIndex >= 0;
}

bool Crowd::IsOnMesh(AgentId id) const {
  const Slot* slot = Find(id);
  const dtCrowdAgent* agent = slot ? Agent(*slot) : nullptr;
  // False for a disabled agent, and also while Detour has it in another state, such as crossing an
  // off-mesh connection.
  return agent && agent->state == DT_CROWDAGENT_STATE_WALKING;
}

}  // namespace tamo::engine
