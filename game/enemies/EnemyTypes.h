#pragma once

#include <cstdint>

namespace tamo {

// The kinds of enemy; selects attack and death sounds. No kind has the value 0.
enum class EnemyType : std::int32_t {
  GRUNT = 1,
  FIREHYDRANT = 2,
  CARDBOARD_BOX = 3,
  EXPLODER = 4,
  EXPLODER_BOSS = 5,
  STATIC = 6,
};

// What an enemy's attack does: shoot, strike or both.
enum class EnemyWeaponType : std::int32_t {
  MELEE = 0,
  RANGED = 1,
  BOSS_RANGED = 2,
  BOSS_MELEE = 3,
  BOSS_BOTH = 4,
};

// How the behaviour systems move an enemy and pick its targets.
enum class Behavior : std::int32_t {
  STATIC = 0,
  PASSIVE = 1,
  ROAMING = 2,
  AGRESSIVE = 3,
  SHOOT_ONCE_AND_MOVE = 4,
};

// An enemy's state; the names are also its animation triggers.
enum class State : std::int32_t {
  IDLE = 0,
  WALKING = 1,
  RUNNING = 2,
  AIMING = 3,
  ATTACKING = 4,
  STUNNED = 5,
  SCARED = 6,
  DEAD = 7,
};

}  // namespace tamo
