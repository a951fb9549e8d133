// Kept apart from the collider file: the scene layer is the one that re-tags colliders.
#include "engine/physics/PhysicsWorld.h"

namespace tamo::engine {

bool PhysicsWorld::SetColliderTag(ColliderId collider, std::uint16_t tag) {
  ColliderRecord* record = _colliders.Get(collider);
  if (!record) return false;
  record->tag = tag;  // read into contact events and queries only, so no refiltering
  return true;
}

}  // namespace tamo::engine
