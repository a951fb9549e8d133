#pragma once

#include "engine/ecs/Entity.h"
#include "engine/math/Quaternion.h"

namespace tamo {

// A bullet's record on its entity, written when the bullet is set up. Only `collided` is
// read: the lifetime pass ends the lifetime of a bullet marked with it.
struct ECS_Bullet_Data {
  float speed = 0;
  float damage = 0;
  engine::Quaternion rotation;
  bool collided = false;
  engine::Entity Entity;
};

}  // namespace tamo
