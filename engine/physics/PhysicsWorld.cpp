/*
 * Wraps a Box2D world so that callers hold ids instead of pointers. Each body call looks its id up
 * in the slot pool first and gives false or an empty result when the record is missing. Calls that
 * create, destroy or teleport bodies are also refused while Box2D is stepping, whereas velocity
 * changes are not. Step advances Box2D and then the registered contact sources, which append to
 * the shared event list until DrainContacts takes it.
 */
#include "engine/physics/PhysicsWorld.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/core/LogSink.h"
#include "engine/physics/PhysicsCallbacks.h"

namespace tamo::engine {

namespace {

bool Finite(float v) { return std::isfinite(v); }
bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
b2Vec2 ToB2(Vector2 v) { return {v.x, v.y}; }
Vector2 FromB2(b2Vec2 v) { return {v.x, v.y}; }

b2BodyType ToB2(BodyType type) {
  switch (type) {
    case BodyType::Kinematic:
      return b2_kinematicBody;
    case BodyType::Dynamic:
      return b2_dynamicBody;
    case BodyType::Static:
      break;
  }
  return b2_staticBody;
}

}  // namespace

// Uses the default settings and no log sink, so refused requests leave no message.
PhysicsWorld::PhysicsWorld() : PhysicsWorld(PhysicsSettings{}) {}

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings, LogSink* log)
    : _settings(settings), _log(log), _callbacks(std::make_unique<PhysicsCallbacks>(*this)) {
  // Zero or negative iteration counts are raised to 1, so Settings() may differ from what was
  // passed in.
  _settings.velocityIterations = std::max(1, _settings.velocityIterations);
  _settings.positionIterations = std::max(1, _settings.positionIterations);
  _world = std::make_unique<b2World>(b2Vec2(0, 0));  // top-down: no gravity
  _world->SetAllowSleeping(_settings.allowSleep);
  // Box2D keeps these as raw pointers, so the callbacks object has to exist before the world and
  // stay until the world is gone.
  _world->SetContactFilter(_callbacks.get());
  _world->SetContactListener(_callbacks.get());
}

PhysicsWorld::~PhysicsWorld() {
  // Box2D calls no listener while it tears down, but the callbacks must not outlive it.
  _world.reset();
}

void PhysicsWorld::Refuse(const char* what, const char* why) const {
  if (_log) _log->Write(LogType::Error, fmt::format("Physics: {} refused: {}", what, why));
}

// Box2D is locked only inside its own step, which includes its callbacks. Contact sources run
// after that, so they may create and destroy bodies. A refusal is logged under the caller's name.
bool PhysicsWorld::Unlocked(const char* what) const {
  if (!_world->IsLocked()) return true;
  Refuse(what, "the world is stepping");
  return false;
}

b2Body* PhysicsWorld::BodyOf(BodyId body) const {
  const BodyRecord* record = _bodies.Get(body);
  return record ? record->body : nullptr;
}

// ---- bodies ----

BodyId PhysicsWorld::CreateBody(const BodyDef& def) {
  if (!Unlocked("CreateBody")) return {};
  // All checks come before Acquire, so a refused definition takes no slot.
  if (!Finite(def.position) || !Finite(def.angle) || !Finite(def.velocity) || !Finite(def.linearDamping) ||
      !Finite(def.angularDamping)) {
    Refuse("CreateBody", "non-finite position, angle, velocity or damping");
    return {};
  }
  if (def.linearDamping < 0 || def.angularDamping < 0) {
    Refuse("CreateBody", "negative damping");
    return {};
  }
  const BodyId id = _bodies.Acquire();
  b2BodyDef bd;
  bd.type = ToB2(def.type);
  bd.position = ToB2(def.position);
  bd.angle = def.angle;
  bd.linearVelocity = ToB2(def.velocity);
  bd.linearDamping = def.linearDamping;
  bd.angularDamping = def.angularDamping;
  bd.fixedRotation = def.fixedRotation;
  bd.bullet = def.bullet;
  bd.awake = def.awake;
  bd.allowSleep = _settings.allowSleep;
  // Only the index is stored, without the generation, so it identifies the body only while its
  // slot is held.
  bd.userData.pointer = id.index;
  BodyRecord& record = *_bodies.Get(id);
  record.body = _world->CreateBody(&bd);
  record.userId = def.userId;
  return id;
}

// Box2D's body goes first, then the collider records, then the body's slot. The flag is up only
// around the Box2D call, so that ends reported from inside it count as removals.
bool PhysicsWorld::DestroyBody(BodyId body) {
  BodyRecord* record = _bodies.Get(body);
  if (!record || !Unlocked("DestroyBody")) return false;
  // Box2D ends the body's touching contacts first, while our collider records still stand.
  _removing = true;
  _world->DestroyBody(record->body);
  _removing = false;
  for (ColliderId collider : record->colliders) {
    if (ColliderRecord* c = _colliders.Get(collider)) ReleaseCollider(collider, *c);
  }
  // Released last because the loop above still reads the collider list through this record.
  _bodies.Release(body);
  return true;
}

bool PhysicsWorld::SetPosition(BodyId body, Vector2 position) {
  b2Body* b = BodyOf(body);
  if (!b || !Finite(position) || !Unlocked("SetPosition")) return false;
  // SetTransform takes the whole transform, so the current angle is passed back unchanged;
  // SetAngle does the same with the position.
  b->SetTransform(ToB2(position), b->GetAngle());
  // A sleeping body moved into a trigger would otherwise not be noticed there.
  if (b->GetType() != b2_staticBody) b->SetAwake(true);
  return true;
}

bool PhysicsWorld::SetAngle(BodyId body, float angle) {
  b2Body* b = BodyOf(body);
  if (!b || !Finite(angle) || !Unlocked("SetAngle")) return false;
  b->SetTransform(b->GetPosition(), angle);
  if (b->GetType() != b2_staticBody) b->SetAwake(true);
  return true;
}

// Has no lock check, unlike the teleports: it changes only the velocity, and the body moves at the
// next step. Static bodies are refused.
bool PhysicsWorld::SetVelocity(BodyId body, Vector2 velocity) {
  b2Body* b = BodyOf(body);
  if (!b || !Finite(velocity) || b->GetType() == b2_staticBody) return false;
  b->SetLinearVelocity(ToB2(velocity));
  return true;
}

bool PhysicsWorld::SetAngularVelocity(BodyId body, float radiansPerSecond) {
  b2Body* b = BodyOf(body);
  if (!b || !Finite(radiansPerSecond) || b->GetType() == b2_staticBody) return false;
  b->SetAngularVelocity(radiansPerSecond);
  return true;
}

// Divides the distance left by dt: from (1, 0) to (1.5, 0) with dt 0.25 the velocity is (2, 0).
// The velocity stays set after the step, so call this again each step or the body carries on past
// the target. Static bodies fail in SetVelocity, as does a quotient that overflows.
bool PhysicsWorld::MoveTo(BodyId body, Vector2 target, float dt) {
  const std::optional<Vector2> position = GetPosition(body);
  if (!position || !Finite(target) || !Finite(dt) || dt <= 0) return false;
  return SetVelocity(body, (target - *position) / dt);
}

bool PhysicsWorld::SetAwake(BodyId body, bool awake) {
  b2Body* b = BodyOf(body);
  if (!b) return false;
  b->SetAwake(awake);
  return true;
}

std::optional<Vector2> PhysicsWorld::GetPosition(BodyId body) const {
  const b2Body* b = BodyOf(body);
  return b ? std::optional(FromB2(b->GetPosition())) : std::nullopt;
}

std::optional<float> PhysicsWorld::GetAngle(BodyId body) const {
  const b2Body* b = BodyOf(body);
  return b ? std::optional(b->GetAngle()) : std::nullopt;
}

std::optional<Vector2> PhysicsWorld::GetVelocity(BodyId body) const {
  const b2Body* b = BodyOf(body);
  return b ? std::optional(FromB2(b->GetLinearVelocity())) : std::nullopt;
}

std::optional<BodyType> PhysicsWorld::GetBodyType(BodyId body) const {
  const b2Body* b = BodyOf(body);
  if (!b) return std::nullopt;
  switch (b->GetType()) {
    case b2_kinematicBody:
      return BodyType::Kinematic;
    case b2_dynamicBody:
      return BodyType::Dynamic;
    case b2_staticBody:
      break;
  }
  return BodyType::Static;
}

// A result of 0 can also come from a live body whose definition left userId at 0; use IsValid to
// tell them apart.
std::uint64_t PhysicsWorld::BodyUserId(BodyId body) const {
  const BodyRecord* record = _bodies.Get(body);
  return record ? record->userId : 0;
}

// Returns a copy, so the caller may destroy colliders while walking the list.
std::vector<ColliderId> PhysicsWorld::Colliders(BodyId body) const {
  const BodyRecord* record = _bodies.Get(body);
  return record ? record->colliders : std::vector<ColliderId>{};
}

// ---- stepping and contacts ----

bool PhysicsWorld::Step(float dt) {
  // Stays set while the contact sources run too, which is longer than Box2D's own lock, so a
  // source cannot start a nested step.
  if (_stepping) {
    Refuse("Step", "a step is already running");
    return false;
  }
  // A dt of 0 is accepted and still runs the contact sources.
  if (!Finite(dt) || dt < 0) {
    Refuse("Step", "the time step is negative or not finite");
    return false;
  }
  // Cleared however the step ends, so a source that throws cannot wedge the world.
  struct SteppingFlag {
    bool& flag;
    explicit SteppingFlag(bool& f) : flag(f) { flag = true; }
    ~SteppingFlag() { flag = false; }
  } stepping(_stepping);
  // Box2D goes first, so the sources test against the positions the bodies have after this step.
  _world->Step(dt, _settings.velocityIterations, _settings.positionIterations);
  // A source may unregister itself (or another) while stepping: walk a copy.
  const std::vector<ContactSource*> sources = _sources;
  for (ContactSource* source : sources) {
    // The copy may hold a source that an earlier one has just removed, perhaps destroyed, so it is
    // looked up before the call. A source added during the loop is not in the copy and first runs
    // at the next step.
    if (std::find(_sources.begin(), _sources.end(), source) != _sources.end()) {
      source->StepContacts(*this, dt, _events);
    }
  }
  return true;
}

std::vector<ContactEvent> PhysicsWorld::DrainContacts() {
  std::vector<ContactEvent> drained;
  // The swap hands over the whole buffer without copying events and leaves the world's list empty.
  drained.swap(_events);
  return drained;
}

// Sources step in the order they were added. A null or already registered source is refused, so
// none is stepped twice in one step.
bool PhysicsWorld::AddContactSource(ContactSource* source) {
  if (!source || std::find(_sources.begin(), _sources.end(), source) != _sources.end()) return false;
  _sources.push_back(source);
  return true;
}

bool PhysicsWorld::RemoveContactSource(ContactSource* source) {
  const auto it = std::find(_sources.begin(), _sources.end(), source);
  if (it == _sources.end()) return false;
  _sources.erase(it);
  return true;
}

}  // namespace tamo::engine
