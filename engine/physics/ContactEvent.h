#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/physics/PhysicsIds.h"

namespace tamo::engine {

class PhysicsWorld;

enum class ContactPhase : std::uint8_t { Begin, End };
// A contact is a trigger contact when either side is a trigger; triggers never push.
enum class ContactKind : std::uint8_t { Collision, Trigger };

// One side of a contact, copied when the contact was seen, so an event stays readable after
// either side is destroyed (its ids then read as missing in the world).
// A projectile's side has no collider or body: it names the projectile, its scene object
// (ProjectileDef::objectId) in colliderUserId and its owner's number (ProjectileDef::userId)
// in bodyUserId.
struct ContactSide {
  ColliderId collider;  // null for a side that is not a world collider (a projectile, another source)
  BodyId body;
  ProjectileId projectile;  // set for a projectile's side only
  std::uint64_t colliderUserId = 0;
  std::uint64_t bodyUserId = 0;
  std::uint16_t tag = 0;
  int layer = 0;
  bool isTrigger = false;
};

struct ContactEvent {
  ContactPhase phase = ContactPhase::Begin;
  ContactKind kind = ContactKind::Collision;
  ContactSide a;
  ContactSide b;
  // Collisions that begin carry a contact point and the normal pointing from a to b;
  // trigger contacts and ends carry none.
  bool hasPoint = false;
  Vector2 point;
  Vector2 normal;
  // An end caused by destroying a side (or switching it off) rather than by separation.
  bool removed = false;

  // The side that is not `collider`, for a handler that knows its own collider.
  const ContactSide& Other(ColliderId collider) const { return a.collider == collider ? b : a; }
  bool Involves(ColliderId collider) const { return a.collider == collider || b.collider == collider; }
  bool Involves(ProjectileId projectile) const {
    return a.projectile == projectile || b.projectile == projectile;
  }
};

// Another producer of contacts stepped with the world: the data-oriented projectile path
// delivers its hits through this, so every consumer reads one list. After each world step
// the world asks its sources in registration order; their events follow the world's own.
class ContactSource {
 public:
  virtual ~ContactSource() = default;
  // Advances the source by dt and appends the contacts that began or ended. The world is
  // unlocked here: queries are fine, and so are changes to it.
  virtual void StepContacts(PhysicsWorld& world, float dt, std::vector<ContactEvent>& out) = 0;
};

}  // namespace tamo::engine
