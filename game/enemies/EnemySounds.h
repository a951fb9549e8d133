#pragma once

#include <string>

#include "game/enemies/EnemyTypes.h"

namespace tamo {

// The sound set of an enemy type's shot (isRanged) or strike; empty for types without one
// (the game sound controller's table).
std::string GetEnemyAttackSound(EnemyType type, bool isRanged);

}  // namespace tamo
