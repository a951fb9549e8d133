#pragma once

#include "engine/math/Vector3.h"

namespace tamo::engine {

class Collider;
class SceneObject;

// What a behaviour learns of a physics collision it takes part in. The pointers are valid
// for the call that receives it only; keep a Ref to hold on to either side.
struct Collision {
  Collider* otherCollider = nullptr;  // the collider touched
  SceneObject* otherObject = nullptr;  // the object that collider is on
  Collider* ownCollider = nullptr;     // this side's collider doing the touching
  // Where the shapes met, and the direction from the other side towards this one; only
  // collisions that begin carry them.
  bool hasContactPoint = false;
  Vector3 point;
  Vector3 normal;
};

}  // namespace tamo::engine
