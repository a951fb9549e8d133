#pragma once

namespace tamo {

// What the player's contact-damage step reads of an enemy it ran into. The enemy
// behaviour on an object tagged "Enemy" implements it.
class EnemyContact {
 public:
  virtual ~EnemyContact() = default;
  virtual float CollisionDamage() const = 0;
  virtual bool IsBoss() const = 0;
};

}  // namespace tamo
