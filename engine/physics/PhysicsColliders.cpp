// PhysicsWorld: colliders, collision layers and ignored pairs.
#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsCallbacks.h"
#include "engine/physics/PhysicsWorld.h"

namespace tamo::engine {

namespace {

constexpr float kMinExtent = b2_linearSlop;  // Box2D welds box corners closer than this

bool Finite(float v) { return std::isfinite(v); }
bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Returns the first broken rule as text, or null when the collider can be built.
const char* ColliderDefProblem(const ColliderDef& def) {
  if (!CollisionMatrix::IsLayer(def.layer)) return "layer outside 0..31";
  // Finite tests come before the range tests because a NaN compares false with everything and
  // would slip through a check such as friction < 0.
  if (!Finite(def.offset) || !Finite(def.angle) || !Finite(def.friction) || !Finite(def.restitution) ||
      !Finite(def.density)) {
    return "non-finite offset, angle or material";
  }
  if (def.friction < 0 || def.restitution < 0 || def.density < 0)
    return "negative friction, restitution or density";
  if (def.shape == ShapeType::Box) {
    if (!Finite(def.halfExtents) || def.halfExtents.x < kMinExtent || def.halfExtents.y < kMinExtent) {
      return "box half extents under 0.005 or not finite";
    }
  } else if (!Finite(def.radius) || def.radius < kMinExtent) {
    return "circle radius under 0.005 or not finite";
  }
  return nullptr;
}

// Wakes every movable body with a shape near a box: contacts involving only sleeping or
// static bodies are not evaluated.
class Waker final : public b2QueryCallback {
 public:
  bool ReportFixture(b2Fixture* fixture) override {
    b2Body* body = fixture->GetBody();
    if (body->GetType() != b2_staticBody) body->SetAwake(true);
    return true;
  }
};

void RemoveIndex(std::vector<std::uint32_t>& list, std::uint32_t index) {
  list.erase(std::remove(list.begin(), list.end(), index), list.end());
}

}  // namespace

// The smaller index goes into the high half, so (5, 2) and (2, 5) share the key
// 0x0000000200000005. Keys hold slots rather than full ids, so they have to be erased before a
// slot is used again.
std::uint64_t PhysicsWorld::PairKey(std::uint32_t a, std::uint32_t b) {
  return (std::uint64_t{std::min(a, b)} << 32) | std::max(a, b);
}

// Every check comes before Acquire, so a refused definition takes no slot and returns a null id.
ColliderId PhysicsWorld::AddCollider(BodyId body, const ColliderDef& def) {
  if (!IsValid(body) || !Unlocked("AddCollider")) return {};
  if (const char* problem = ColliderDefProblem(def)) {
    Refuse("AddCollider", problem);
    return {};
  }
  const ColliderId id = _colliders.Acquire();
  BodyRecord& owner = *_bodies.Get(body);

  // Both shapes can live on the stack because CreateFixture clones the one it is given.
  b2PolygonShape box;
  b2CircleShape circle;
  b2FixtureDef fd;
  if (def.shape == ShapeType::Box) {
    box.SetAsBox(def.halfExtents.x, def.halfExtents.y, b2Vec2(def.offset.x, def.offset.y), def.angle);
    fd.shape = &box;
  } else {
    circle.m_p.Set(def.offset.x, def.offset.y);
    circle.m_radius = def.radius;
    fd.shape = &circle;
  }
  fd.isSensor = def.isTrigger;
  fd.friction = def.friction;
  fd.restitution = def.restitution;
  fd.density = def.density;
  // The way back from a fixture to its record: the contact callbacks and the tree queries read
  // this index.
  fd.userData.pointer = id.index;

  ColliderRecord& record = *_colliders.Get(id);
  record.body = body;
  // Copied from the body so that SideOf can fill in an event from the collider's record alone.
  record.bodyUserId = owner.userId;
  record.userId = def.userId;
  record.tag = def.tag;
  record.layer = def.layer;
  record.isTrigger = def.isTrigger;
  record.fixture = owner.body->CreateFixture(&fd);
  owner.colliders.push_back(id);
  return id;
}

bool PhysicsWorld::DestroyCollider(ColliderId collider) {
  ColliderRecord* record = _colliders.Get(collider);
  if (!record || !Unlocked("DestroyCollider")) return false;
  BodyRecord* owner = _bodies.Get(record->body);
  // Box2D ends the fixture's touching contacts while the record still stands.
  _removing = true;
  owner->body->DestroyFixture(record->fixture);
  // PhysicsCallbacks::Record reads this flag during DestroyFixture to mark the ends as removed.
  // Left up, it would mark later separations the same way.
  _removing = false;
  owner->colliders.erase(std::remove(owner->colliders.begin(), owner->colliders.end(), collider),
                         owner->colliders.end());
  // Comes last, because record points into the slot that this gives up.
  ReleaseCollider(collider, *record);
  return true;
}

// Undoes the ignored pairs from both sides before the slot is released, so the slot's next
// collider does not inherit them. If 2 and 5 ignore each other, releasing 5 erases their key and
// takes 5 off the list of 2.
void PhysicsWorld::ReleaseCollider(ColliderId collider, ColliderRecord& record) {
  for (std::uint32_t partner : record.ignored) {
    _ignoredPairs.erase(PairKey(collider.index, partner));
    if (ColliderRecord* other = _colliders.AtIndex(partner)) RemoveIndex(other->ignored, collider.index);
  }
  _colliders.Release(collider);
}

std::optional<PhysicsWorld::ColliderInfo> PhysicsWorld::GetCollider(ColliderId collider) const {
  const ColliderRecord* r = _colliders.Get(collider);
  if (!r) return std::nullopt;
  return ColliderInfo{r->body, r->userId, r->tag, r->layer, r->isTrigger, r->enabled};
}

BodyId PhysicsWorld::ColliderBody(ColliderId collider) const {
  const ColliderRecord* record = _colliders.Get(collider);
  return record ? record->body : BodyId{};
}

std::uint64_t PhysicsWorld::ColliderUserId(ColliderId collider) const {
  const ColliderRecord* record = _colliders.Get(collider);
  // A collider added with user id 0 gives the same answer as a missing one.
  return record ? record->userId : 0;
}

void PhysicsWorld::Refilter(ColliderRecord& record) {
  // Flags the fixture's contacts for the filter at the next step and lets the broad phase
  // look for pairs again. Sleeping bodies would skip both, so those near it wake up.
  record.fixture->Refilter();
  Waker waker;
  // Boxes and circles have a single child shape, so child 0 covers the whole fixture.
  _world->QueryAABB(&waker, record.fixture->GetAABB(0));
}

bool PhysicsWorld::SetColliderLayer(ColliderId collider, int layer) {
  ColliderRecord* record = _colliders.Get(collider);
  if (!record || !CollisionMatrix::IsLayer(layer) || !Unlocked("SetColliderLayer")) return false;
  // Setting the layer it already has succeeds without waking the bodies nearby.
  if (record->layer != layer) {
    record->layer = layer;
    Refilter(*record);
  }
  return true;
}

bool PhysicsWorld::SetColliderEnabled(ColliderId collider, bool enabled) {
  ColliderRecord* record = _colliders.Get(collider);
  if (!record || !Unlocked("SetColliderEnabled")) return false;
  if (record->enabled != enabled) {
    // Live contacts end at the next step, not here. The record then reads as switched off, which
    // marks those ends as removed.
    record->enabled = enabled;
    Refilter(*record);
  }
  return true;
}

bool PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
  if (!CollisionMatrix::IsLayer(layerA) || !CollisionMatrix::IsLayer(layerB)) return false;
  // A pair already set this way succeeds even while the world is locked, as nothing has to change.
  if (_matrix.Collide(layerA, layerB) == collide) return true;
  if (!Unlocked("SetLayerCollision")) return false;
  _matrix.Set(layerA, layerB, collide);
  // Goes through all slots, skipping the empty ones. Each collider on either layer is refiltered,
  // as any of them may have a contact or a new partner across the two.
  for (std::uint32_t i = 0; i < _colliders.Capacity(); ++i) {
    ColliderRecord* record = _colliders.AtIndex(i);
    if (record && (record->layer == layerA || record->layer == layerB)) Refilter(*record);
  }
  return true;
}

bool PhysicsWorld::IgnoreCollision(ColliderId a, ColliderId b, bool ignore) {
  ColliderRecord* recordA = _colliders.Get(a);
  ColliderRecord* recordB = _colliders.Get(b);
  if (!recordA || !recordB || a == b || !Unlocked("IgnoreCollision")) return false;
  const std::uint64_t key = PairKey(a.index, b.index);
  if (ignore) {
    // A pair ignored twice stops here, so the partner lists hold no duplicates and one un-ignore
    // clears the pair.
    if (!_ignoredPairs.insert(key).second) return true;
    // Each side lists its partners so that ReleaseCollider finds their keys without searching the
    // whole set.
    recordA->ignored.push_back(b.index);
    recordB->ignored.push_back(a.index);
  } else {
    if (_ignoredPairs.erase(key) == 0) return true;
    RemoveIndex(recordA->ignored, b.index);
    RemoveIndex(recordB->ignored, a.index);
  }
  Refilter(*recordA);
  Refilter(*recordB);
  return true;
}

bool PhysicsWorld::IsCollisionIgnored(ColliderId a, ColliderId b) const {
  // The ids are checked first because the key knows only slots: an outdated id could otherwise
  // match a pair of the slot's present collider.
  return IsValid(a) && IsValid(b) && _ignoredPairs.contains(PairKey(a.index, b.index));
}

// The rule behind the contact filter: both sides switched on, their layers touching and the pair
// not ignored. The empty test spares the hash lookup when no pair is ignored.
bool PhysicsWorld::PairMayCollide(std::uint32_t a, std::uint32_t b) const {
  const ColliderRecord* recordA = _colliders.AtIndex(a);
  const ColliderRecord* recordB = _colliders.AtIndex(b);
  if (!recordA || !recordB || !recordA->enabled || !recordB->enabled) return false;
  if (!_matrix.Collide(recordA->layer, recordB->layer)) return false;
  return _ignoredPairs.empty() || !_ignoredPairs.contains(PairKey(a, b));
}

ContactSide PhysicsWorld::SideOf(std::uint32_t colliderIndex) const {
  ContactSide side;
  side.collider = _colliders.IdAt(colliderIndex);
  const ColliderRecord* r = _colliders.AtIndex(colliderIndex);
  // Without a record the side carries only its collider id, and the rest keeps its defaults.
  if (!r) return side;
  side.body = r->body;
  side.colliderUserId = r->userId;
  side.bodyUserId = r->bodyUserId;
  side.tag = r->tag;
  side.layer = r->layer;
  side.isTrigger = r->isTrigger;
  return side;
}

}  // namespace tamo::engine
