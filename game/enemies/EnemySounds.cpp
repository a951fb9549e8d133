/*
 * Passes the attack sound lookup on to the game sound controller and keeps no table here.
 */
#include "game/enemies/EnemySounds.h"

#include "game/audio/GameSoundsController.h"

namespace tamo {

std::string GetEnemyAttackSound(EnemyType type, bool isRanged) {
  return Audio::GameSoundsController::GetEnemyAttackSound(type, isRanged);
}

}  // namespace tamo
