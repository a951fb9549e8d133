// The physics scene's contact delivery and queries.
#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Rigidbody.h"

namespace tamo::engine {

// Unpacks an object id with the index in the low half: 0x0000000200000005 becomes 5 and 2. Gives
// null for 0, for an object that is gone and for one that is not a Collider.
Collider* PhysicsScene::Resolve(std::uint64_t colliderUserId) const {
  if (colliderUserId == 0) return nullptr;
  const ObjectId id{static_cast<std::uint32_t>(colliderUserId & 0xFFFFFFFFu),
                    static_cast<std::uint32_t>(colliderUserId >> 32)};
  return dynamic_cast<Collider*>(_runtime->Objects().Find(id));
}

void PhysicsScene::Deliver(const std::vector<ContactEvent>& events) {
  for (const ContactEvent& event : events) {
    if (event.a.projectile || event.b.projectile) {
      DeliverProjectileContact(event);
      continue;
    }
    // Held as references, not plain pointers, so that a collider destroyed by a handler reads as
    // null afterwards.
    const Ref<Collider> a = Resolve(event.a.colliderUserId);
    const Ref<Collider> b = Resolve(event.b.colliderUserId);
    if (!a || !b) continue;
    DeliverOne(event, *a, *b, true);
    // Checked again because the handlers of the first side may have destroyed either collider.
    if (a && b) DeliverOne(event, *b, *a, false);
  }
}

// Only notes who should hear; no handler runs here, so the component list does not change under
// the loop.
void PhysicsScene::AddListeners(SceneObject& object, std::vector<Ref<Behaviour>>& out) {
  if (object.IsDestroying()) return;
  for (const auto& component : object.Components())
    if (auto* behaviour = dynamic_cast<Behaviour*>(component.get()); behaviour && Hears(behaviour))
      out.emplace_back(behaviour);
}

// Asked when listeners are gathered and again right before each call, since an earlier handler may
// have disabled or destroyed the next one.
bool PhysicsScene::Hears(const Behaviour* behaviour) {
  return behaviour && behaviour->IsActiveAndEnabled() && !behaviour->IsDestroying() &&
         !behaviour->Owner().IsDestroying();
}

// Every enabled behaviour of the collider's object, and of its body's object when that is
// another, hears of the contact; handlers may disable or destroy anything meanwhile.
void PhysicsScene::DeliverOne(const ContactEvent& event, Collider& own, Collider& other, bool ownIsA) {
  // The collider's own object hears first, then its body's object.
  std::vector<SceneObject*> objects{&own.Owner()};
  if (Rigidbody* body = own.AttachedRigidbody(); body && &body->Owner() != &own.Owner())
    objects.push_back(&body->Owner());
  // The full list is made before the first call, so a behaviour added by a handler does not hear
  // this contact.
  std::vector<Ref<Behaviour>> listeners;
  for (SceneObject* object : objects) AddListeners(*object, listeners);
  const Ref<Collider> ownRef(&own);
  const Ref<Collider> otherRef(&other);
  const bool begin = event.phase == ContactPhase::Begin;
  for (const Ref<Behaviour>& ref : listeners) {
    Behaviour* behaviour = ref.Get();
    Collider* self = ownRef.Get();
    Collider* touched = otherRef.Get();
    // Once either collider is gone the remaining listeners hear nothing, as there is no longer a
    // pair to report.
    if (!self || !touched) return;
    if (!Hears(behaviour)) continue;
    if (event.kind == ContactKind::Trigger) {
      _runtime->Guard([&] {
        if (begin)
          behaviour->OnTriggerEnter(*touched);
        else
          behaviour->OnTriggerExit(*touched);
      });
      // Trigger hooks get just the other collider, so the contact details below are not needed.
      continue;
    }
    Collision collision;
    collision.otherCollider = touched;
    collision.otherObject = &touched->Owner();
    collision.ownCollider = self;
    if (event.hasPoint) {
      collision.hasContactPoint = true;
      // The world has no height, so the point takes that of this side's own object; the two sides
      // of one contact may thus see different heights.
      collision.point = FromGround(event.point, self->GetTransform().Position().y);
      // The event's normal points from a to b; each side gets the one pointing at itself.
      collision.normal = FromGround(ownIsA ? -event.normal : event.normal);
    }
    _runtime->Guard([&] {
      if (begin)
        behaviour->OnCollisionEnter(collision);
      else
        behaviour->OnCollisionExit(collision);
    });
  }
}

std::vector<Collider*> PhysicsScene::OverlapSphere(Vector3 center, float radius,
                                                   std::uint32_t layerMask) const {
  std::vector<Collider*> found;
  QueryFilter filter;
  filter.layerMask = layerMask;
  // A collider whose component can no longer be resolved is left out. For a negative or non-finite
  // radius the world returns nothing, so the result is empty.
  for (ColliderId id : _world->OverlapCircle(ToGround(center), radius, filter))
    if (Collider* collider = Resolve(_world->ColliderUserId(id))) found.push_back(collider);
  return found;
}

std::optional<ColliderHit> PhysicsScene::Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                                 std::uint32_t layerMask) const {
  const Vector2 heading = ToGround(direction).Normalized();
  // Only the ground part of the direction counts, so a ray straight up or down has no heading and
  // hits nothing. An infinite distance passes and is cut to the segment length below.
  if (heading.SqrMagnitude() == 0 || std::isnan(maxDistance) || maxDistance <= 0) return std::nullopt;
  // An endless ray is a long segment: Box2D casts segments.
  const float length = std::min(maxDistance, 1e6f);
  const Vector2 from = ToGround(origin);
  QueryFilter filter;
  filter.layerMask = layerMask;
  const std::optional<RaycastHit> hit = _world->Raycast(from, from + heading * length, filter);
  if (!hit) return std::nullopt;
  Collider* collider = Resolve(hit->userId);
  if (!collider) return std::nullopt;
  // The heading has length 1, so the fraction times the length is the distance: 0.25 of 40 is 10.
  // The hit point is given the origin's height.
  return ColliderHit{collider, FromGround(hit->point, origin.y), FromGround(hit->normal),
                     hit->fraction * length};
}

bool PhysicsScene::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  if (!a.IsInWorld() || !b.IsInWorld() || &a == &b) return false;
  // The world is asked first, so a refusal leaves both lists as they were.
  if (!_world->IgnoreCollision(a._collider, b._collider, ignore)) return false;
  const Ref<Collider> refA(&a);
  const Ref<Collider> refB(&b);
  // Removing the pair before adding it keeps each partner listed once, even when the call is
  // repeated; with ignore false the removal is all that is needed.
  std::erase(a._ignored, refB);
  std::erase(b._ignored, refA);
  if (ignore) {
    a._ignored.push_back(refB);
    b._ignored.push_back(refA);
  }
  return true;
}

bool PhysicsScene::IsCollisionIgnored(Collider& a, Collider& b) const {
  return a.IsInWorld() && b.IsInWorld() && _world->IsCollisionIgnored(a._collider, b._collider);
}

// The world stores whether two layers collide, the opposite of ignoring, hence the negation here
// and in the query below.
bool PhysicsScene::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  return _world->SetLayerCollision(layerA, layerB, !ignore);
}

bool PhysicsScene::IsLayerCollisionIgnored(int layerA, int layerB) const {
  return !_world->LayersCollide(layerA, layerB);
}

}  // namespace tamo::engine
