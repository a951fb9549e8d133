#pragma once

namespace tamo {

// What the player's contact-damage step reads of an enemy it ran into. The enemy
// behaviour on an object tagged "Enemy" implements it.
class EnemyContact {
 public:
  virtual ~EnemyContact() = default;
  virtual float ContactCollisionDamage() const = 0;
  virtual bool ContactIsBoss() const = 0;
};

}  // namespace tamo
