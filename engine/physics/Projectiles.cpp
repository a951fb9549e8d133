/*
 * Moves projectiles as swept circles tested against the world's colliders, without giving them
 * Box2D bodies. Their state lies in parallel arrays packed without gaps, and a slot pool maps each
 * id to its current index in them. The object registers itself as a contact source, so the world
 * calls StepContacts after each Box2D step. That rebuilds the collider grid, then sweeps each
 * projectile, queues Begin events for new touches, stores the new position and ends the touches
 * that no longer hold. Indices change when a projectile is destroyed, so only ids may be kept
 * across calls.
 */
#include "engine/physics/Projectiles.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SweptCircle.h"

namespace tamo::engine {

namespace {

// A projectile stopped by a wall is left this far short of it along its path, so that the
// next step starts outside it; it still counts as touching it (within the slop).
constexpr float kStopShort = swept_circle::kSlop / 2;
// The message in DefProblem repeats this number; change both together.
constexpr float kMinRadius = 0.005f;

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Gives the first problem found, or null for a usable definition. The finite test on the radius
// matters because NaN would pass the comparison with the minimum.
const char* DefProblem(const ProjectileDef& def) {
  if (def.layer < 0 || def.layer >= kLayerCount) return "layer outside 0..31";
  if (!Finite(def.position) || !Finite(def.velocity) || !std::isfinite(def.angle))
    return "non-finite position, velocity or angle";
  if (!std::isfinite(def.radius) || def.radius < kMinRadius) return "radius under 0.005 or not finite";
  return nullptr;
}

template <typename List, typename Id>
bool Holds(const List& list, Id id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

}  // namespace

// Keeps a reference to the world and unregisters through it in the destructor, so the world must
// outlive this object.
Projectiles::Projectiles(PhysicsWorld& world) : _world(world) { _world.AddContactSource(this); }

Projectiles::~Projectiles() { _world.RemoveContactSource(this); }

// Turns an id into its index in the arrays, or kMissing for a stale one. The result holds only
// until the next Destroy.
std::uint32_t Projectiles::Dense(ProjectileId projectile) const {
  const std::uint32_t* dense = _slots.Get(projectile);
  return dense ? *dense : kMissing;
}

// Appends one entry to every array, so they stay equally long. The slot is given the size before
// the append: with three projectiles live, the new one gets index 3. A refused definition returns
// the null id before a slot is taken.
ProjectileId Projectiles::Launch(const ProjectileDef& def) {
  if (const char* problem = DefProblem(def)) {
    _world.Refuse("Launch", problem);
    return {};
  }
  const ProjectileId id = _slots.Acquire();
  *_slots.Get(id) = static_cast<std::uint32_t>(_ids.size());
  _position.push_back(def.position);
  _velocity.push_back(def.velocity);
  _radius.push_back(def.radius);
  // Fits in eight bits because DefProblem has limited the layer to 0..31.
  _layer.push_back(static_cast<std::uint8_t>(def.layer));
  _mode.push_back(def.mode);
  _ids.push_back(id);
  _records.push_back({def.userId, def.objectId, def.tag, def.angle, {}, {}});
  return id;
}

// Fills the gap with the last projectile so the arrays stay packed. Destroying index 1 of 4 moves
// entry 3 into place 1, points that projectile's slot at 1 and shortens every array to 3. An array
// added to this class needs the same move and pop here.
bool Projectiles::Destroy(ProjectileId projectile) {
  const std::uint32_t dense = Dense(projectile);
  if (dense == kMissing) return false;
  Record& record = _records[dense];
  // Queued in the world's list at once, not at the next step, and before the move below, because
  // EndOf reads this projectile's data by index.
  for (const Touch& touch : record.touching) _world._events.push_back(EndOf(dense, touch, true));
  const std::uint32_t last = static_cast<std::uint32_t>(_ids.size() - 1);
  // The last entry needs no move, and moving its record onto itself could lose its lists.
  if (dense != last) {
    _position[dense] = _position[last];
    _velocity[dense] = _velocity[last];
    _radius[dense] = _radius[last];
    _layer[dense] = _layer[last];
    _mode[dense] = _mode[last];
    _ids[dense] = _ids[last];
    _records[dense] = std::move(_records[last]);
    *_slots.Get(_ids[dense]) = dense;
  }
  _position.pop_back();
  _velocity.pop_back();
  _radius.pop_back();
  _layer.pop_back();
  _mode.pop_back();
  _ids.pop_back();
  _records.pop_back();
  _slots.Release(projectile);
  return true;
}

std::optional<Vector2> Projectiles::GetPosition(ProjectileId projectile) const {
  const std::uint32_t dense = Dense(projectile);
  return dense == kMissing ? std::nullopt : std::optional(_position[dense]);
}

std::optional<Vector2> Projectiles::GetVelocity(ProjectileId projectile) const {
  const std::uint32_t dense = Dense(projectile);
  return dense == kMissing ? std::nullopt : std::optional(_velocity[dense]);
}

std::optional<float> Projectiles::GetAngle(ProjectileId projectile) const {
  const std::uint32_t dense = Dense(projectile);
  return dense == kMissing ? std::nullopt : std::optional(_records[dense].angle);
}

// Builds the definition from the current state, so position, velocity, angle and mode are those of
// now, not of the launch.
std::optional<ProjectileDef> Projectiles::Get(ProjectileId projectile) const {
  const std::uint32_t dense = Dense(projectile);
  if (dense == kMissing) return std::nullopt;
  const Record& record = _records[dense];
  return ProjectileDef{_position[dense], _velocity[dense], record.angle,  _radius[dense], _layer[dense],
                       record.tag,       _mode[dense],     record.userId, record.objectId};
}

// A teleport: nothing between the old and new place is touched. Contacts are left as they are
// until the next step judges them from the new position.
bool Projectiles::SetPosition(ProjectileId projectile, Vector2 position) {
  const std::uint32_t dense = Dense(projectile);
  if (dense == kMissing || !Finite(position)) return false;
  _position[dense] = position;
  return true;
}

bool Projectiles::SetVelocity(ProjectileId projectile, Vector2 velocity) {
  const std::uint32_t dense = Dense(projectile);
  if (dense == kMissing || !Finite(velocity)) return false;
  _velocity[dense] = velocity;
  return true;
}

bool Projectiles::SetAngle(ProjectileId projectile, float angle) {
  const std::uint32_t dense = Dense(projectile);
  if (dense == kMissing || !std::isfinite(angle)) return false;
  _records[dense].angle = angle;
  return true;
}

bool Projectiles::SetMode(ProjectileId projectile, ProjectileMode mode) {
  const std::uint32_t dense = Dense(projectile);
  if (dense == kMissing) return false;
  _mode[dense] = mode;
  return true;
}

// Returns true even if the list already was as asked; false means a missing projectile or
// collider. Ignoring a collider that is being touched ends the contact at the next step, in
// EndTouches.
bool Projectiles::IgnoreCollider(ProjectileId projectile, ColliderId collider, bool ignore) {
  const std::uint32_t dense = Dense(projectile);
  if (dense == kMissing || !_world.IsValid(collider)) return false;
  std::vector<ColliderId>& ignored = _records[dense].ignored;
  const bool held = Holds(ignored, collider);
  if (ignore && !held) ignored.push_back(collider);
  if (!ignore && held) std::erase(ignored, collider);
  return true;
}

bool Projectiles::IsIgnored(ProjectileId projectile, ColliderId collider) const {
  const std::uint32_t dense = Dense(projectile);
  return dense != kMissing && Holds(_records[dense].ignored, collider);
}

// The launch's objectId travels in colliderUserId and its userId in bodyUserId.
// DeliverProjectileContact finds the projectile's object through the former, so the two must not
// be swapped.
ContactSide Projectiles::SideOf(std::uint32_t dense) const {
  ContactSide side;
  side.projectile = _ids[dense];
  side.colliderUserId = _records[dense].objectId;
  side.bodyUserId = _records[dense].userId;
  side.tag = _records[dense].tag;
  side.layer = _layer[dense];
  return side;
}

// Uses the collider side saved when the touch began, so the event can be built after the collider
// is gone. It carries no point or normal.
ContactEvent Projectiles::EndOf(std::uint32_t dense, const Touch& touch, bool removed) const {
  ContactEvent end;
  end.phase = ContactPhase::End;
  end.kind = touch.isTrigger ? ContactKind::Trigger : ContactKind::Collision;
  end.a = SideOf(dense);
  end.b = touch.collider;
  end.removed = removed;
  return end;
}

void Projectiles::StepContacts(PhysicsWorld& world, float dt, std::vector<ContactEvent>& out) {
  if (&world != &_world) return;  // registered with one world only
  // Done once per step, after Box2D has moved the bodies; all the sweeps below share this grid.
  _grid.Rebuild(_world);
  for (std::uint32_t dense = 0; dense < _ids.size(); ++dense) Move(dense, dt, out);
}

// Sweeps one projectile over its step: a Begin for each collider newly touched on the way,
// the stop at the first solid one it runs into (StopAtSolid), then the ends.
void Projectiles::Move(std::uint32_t dense, float dt, std::vector<ContactEvent>& out) {
  const Vector2 from = _position[dense];
  const Vector2 move = _velocity[dense] * dt;
  QueryFilter filter;
  // The layer's row of the collision matrix serves as the query mask, so colliders on layers it
  // does not collide with never show up as hits.
  filter.layerMask = _world._matrix.Row(_layer[dense]);
  // Hits come nearest first, which lets the loop stop at the first solid one without looking
  // further.
  _world.CastCircle(_grid, from, move, _radius[dense], filter, _hits);
  Record& record = _records[dense];
  const bool stopsAtSolid = _mode[dense] == ProjectileMode::StopAtSolid;
  float travelled = 1;
  bool stopped = false;
  for (const CircleCastHit& hit : _hits) {
    if (!record.ignored.empty() && Holds(record.ignored, hit.collider)) continue;
    const bool touching = std::any_of(record.touching.begin(), record.touching.end(),
                                      [&](const Touch& t) { return t.collider.collider == hit.collider; });
    // A collider already touched gets no second Begin, but it can still stop the projectile below.
    if (!touching) {
      record.touching.push_back({_world.SideOf(hit.collider.index), hit.isTrigger});
      ContactEvent begin;
      begin.kind = hit.isTrigger ? ContactKind::Trigger : ContactKind::Collision;
      begin.a = SideOf(dense);
      begin.b = record.touching.back().collider;
      if (!hit.isTrigger) {
        begin.hasPoint = true;
        begin.point = hit.point;
        // The hit's normal points from the collider to the circle, while an event's points from a
        // to b. The projectile is a, so it is flipped.
        begin.normal = -hit.normal;
      }
      out.push_back(begin);
    }
    // Moving out of a collider it was launched inside is free; moving into one is not.
    if (stopsAtSolid && !hit.isTrigger && !hit.startsInside) {
      // Leaving the loop here also means that colliders beyond the stop get no Begin.
      travelled = hit.fraction;
      stopped = true;
      break;
    }
  }
  Vector2 to = from + move * travelled;
  if (stopped) {
    const float length = move.Magnitude();
    // Steps back along the path by kStopShort, but never by more than was travelled, so the
    // projectile can't end up behind its start. With a move of length 10 stopped at fraction 0.4,
    // it rests at 4 minus kStopShort; stopped at fraction 0, it stays where it was. The length
    // test avoids dividing by zero.
    if (length > 0) to -= move * (std::min(kStopShort, travelled * length) / length);
    // A stopped projectile stays alive at rest until it is given a new velocity or destroyed.
    _velocity[dense] = {};
  }
  _position[dense] = to;
  // Must follow the new position, from which distances are measured. A collider crossed completely
  // within one step gets its Begin and its End in the same step, in that order.
  if (!record.touching.empty()) EndTouches(dense, out);
}

// Ends the contacts of colliders the projectile no longer touches where it now is, and of
// those gone, switched off, filtered out or ignored since.
void Projectiles::EndTouches(std::uint32_t dense, std::vector<ContactEvent>& out) {
  Record& record = _records[dense];
  // The slop makes up for the gap left by kStopShort, which is half as wide; without it, a
  // projectile resting at a wall could lose the contact in the step that made it.
  const float reach = _radius[dense] + swept_circle::kSlop;
  std::erase_if(record.touching, [&](const Touch& touch) {
    const ColliderId collider = touch.collider.collider;
    const PhysicsWorld::ColliderRecord* target = _world._colliders.Get(collider);
    const bool gone = !target || !target->enabled;
    // A touch is kept only if the layers still collide, the collider is not ignored and its
    // outline is within reach. Failing any of these falls through to the End below.
    if (!gone && _world._matrix.Collide(_layer[dense], target->layer) && !Holds(record.ignored, collider)) {
      const std::optional<float> distance = _world.DistanceTo(collider, _position[dense]);
      if (distance && *distance <= reach) return false;
    }
    // The removed flag is set only for a destroyed or switched-off collider; parting, a layer
    // change or an ignore gives a plain End.
    out.push_back(EndOf(dense, touch, gone));
    return true;
  });
}

}  // namespace tamo::engine
