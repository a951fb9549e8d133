#pragma once

namespace tamo {

// An enemy entity's health. Bullets and burning lower Value; the enemy's behaviour system
// moves it into the enemy's replicated health.
struct Health {
  float Value = 0;
  float Max = 0;
};

// Marks an entity as killed (a bullet took its health to 0 or below).
struct DeadData {};

}  // namespace tamo
