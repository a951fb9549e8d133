#include "game/enemies/EnemySounds.h"

namespace tamo {

std::string GetEnemyAttackSound(EnemyType type, bool isRanged) {
  switch (type) {
    case EnemyType::GRUNT:
      return "enemy_grunt_shoot";
    case EnemyType::FIREHYDRANT:
      return "enemy_firehydrant_shoot";
    case EnemyType::CARDBOARD_BOX:
      return "enemy_cardboardbox_shoot";
    case EnemyType::EXPLODER:
      return "enemy_exploder_shoot";
    case EnemyType::EXPLODER_BOSS:
      return isRanged ? "enemy_exploder_boss_shoot" : "enemy_exploder_boss_hit";
    case EnemyType::STATIC:
      return {};
  }
  return {};
}

}  // namespace tamo
