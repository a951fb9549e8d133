#pragma once

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

namespace tamo {

// An enemy entity's position for its behaviour system. The system refreshes it from the
// object at every tick, so target searches and random destinations are measured from
// where the enemy stands now, not from where it was placed.
struct EnemyPosition {
  engine::Vector3 Value;
};

// Selects the entities of one enemy type for that type's system (E is the enemy class).
template <class E>
struct EnemyOfType {
  engine::Ref<E> enemy;
};

}  // namespace tamo
