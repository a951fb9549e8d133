// The physics scene's delivery of projectile contacts to behaviours.
#include "engine/core/Runtime.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Rigidbody.h"

namespace tamo::engine {

// Sorts the event into the projectile's side and the touched side, then calls the listeners of the
// projectile's object first and, for solid contacts, those of the touched collider and its body.
void PhysicsScene::DeliverProjectileContact(const ContactEvent& event) {
  const bool projectileIsA = !event.a.projectile.IsNull();
  const ContactSide& shot = projectileIsA ? event.a : event.b;
  const ContactSide& touched = projectileIsA ? event.b : event.a;
  // Events wait in a list, so the projectile may be gone by now; contacts of a stale id are
  // dropped.
  if (!_projectiles->IsValid(shot.projectile)) return;
  const Ref<Collider> collider = Resolve(touched.colliderUserId);
  if (!collider) return;
  Ref<SceneObject> object;
  // For a projectile this field carries the object id given at launch (see Projectiles::SideOf).
  // With 0 there is no object, and the collider's side is still told; a non-zero id that finds no
  // object drops the event for both sides.
  if (shot.colliderUserId != 0) {
    // The low 32 bits fill the first field and the high 32 bits the second: 0x0000000200000005
    // gives {5, 2}.
    const ObjectId id{static_cast<std::uint32_t>(shot.colliderUserId & 0xFFFFFFFFu),
                      static_cast<std::uint32_t>(shot.colliderUserId >> 32)};
    object = dynamic_cast<SceneObject*>(_runtime->Objects().Find(id));
    if (!object) return;
  }
  const bool begin = event.phase == ContactPhase::Begin;
  const bool trigger = event.kind == ContactKind::Trigger;
  // The event's normal points from a to b; each side gets the one pointing at itself.
  const Vector2 towardsShot = projectileIsA ? -event.normal : event.normal;

  auto call = [&](const std::vector<Ref<Behaviour>>& listeners, auto&& hook) {
    for (const Ref<Behaviour>& ref : listeners) {
      // A hook may destroy the collider, and the hooks dereference it, so it is tested again
      // before each listener.
      if (!collider) return;
      Behaviour* behaviour = ref.Get();
      if (Hears(behaviour)) _runtime->Guard([&] { hook(*behaviour); });
    }
  };

  if (object) {
    std::vector<Ref<Behaviour>> listeners;
    AddListeners(*object, listeners);
    call(listeners, [&](Behaviour& behaviour) {
      if (trigger) {
        begin ? behaviour.OnTriggerEnter(*collider) : behaviour.OnTriggerExit(*collider);
        return;
      }
      Collision collision;
      collision.otherCollider = collider.Get();
      collision.otherObject = &collider->Owner();
      collision.ownProjectile = shot.projectile.Value();
      if (event.hasPoint) {
        collision.hasContactPoint = true;
        // An earlier listener may have destroyed the object; the height then falls back to 0.
        const float height = object ? object->GetTransform().Position().y : 0.0f;
        collision.point = FromGround(event.point, height);
        collision.normal = FromGround(towardsShot);
      }
      begin ? behaviour.OnCollisionEnter(collision) : behaviour.OnCollisionExit(collision);
    });
  }

  // Trigger contacts end here: only the projectile's object hears of them.
  if (trigger || !collider) return;
  std::vector<Ref<Behaviour>> listeners;
  AddListeners(collider->Owner(), listeners);
  // The body may sit on another object than the collider. Without the owner comparison, a shared
  // object's listeners would be added twice.
  if (Rigidbody* body = collider->AttachedRigidbody(); body && &body->Owner() != &collider->Owner())
    AddListeners(body->Owner(), listeners);
  call(listeners, [&](Behaviour& behaviour) {
    Collision collision;
    collision.otherObject = object.Get();
    collision.ownCollider = collider.Get();
    collision.otherProjectile = shot.projectile.Value();
    if (event.hasPoint) {
      collision.hasContactPoint = true;
      collision.point = FromGround(event.point, collider->GetTransform().Position().y);
      collision.normal = FromGround(-towardsShot);
    }
    begin ? behaviour.OnCollisionEnter(collision) : behaviour.OnCollisionExit(collision);
  });
}

}  // namespace tamo::engine
