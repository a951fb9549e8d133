#pragma once

namespace tamo {

// Seconds of game time an entity has left; the bullet lifetime pass ages it.
struct LifeTime {
  float Value = 0;
  bool DontDestroy = false;  // kept for the record's shape; always false, never read
};

}  // namespace tamo
