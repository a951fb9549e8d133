#pragma once

#include <cstdint>

#include "engine/math/Vector3.h"

namespace tamo::engine {

class Collider;
class SceneObject;

// What a behaviour learns of a physics collision it takes part in. The pointers are valid
// for the call that receives it only; keep a Ref to hold on to either side.
struct Collision {
  Collider* otherCollider = nullptr;   // the collider touched; null when that is a projectile
  SceneObject* otherObject = nullptr;  // the object it is on; a projectile's own, if it has one
  Collider* ownCollider = nullptr;     // this side's collider doing the touching; null for a projectile
  // Set, to the projectile's id (ProjectileId::Value() of the physics module), when that side
  // is a projectile of the physics projectile path rather than a collider; 0 otherwise.
  std::uint64_t otherProjectile = 0;
  std::uint64_t ownProjectile = 0;
  // Where the shapes met, and the direction from the other side towards this one; only
  // collisions that begin carry them.
  bool hasContactPoint = false;
  Vector3 point;
  Vector3 normal;
};

}  // namespace tamo::engine
