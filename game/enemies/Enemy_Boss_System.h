#pragma once

#include "game/enemies/EnemySystem.h"
#include "game/enemies/Enemy_Boss.h"

namespace tamo {

// Drives every boss once a frame: the grunt's target searches, and a plainer cycle of
// its own in which every change is immediate: approach, aim, attack at the weapon's
// rate from the first tick of the attack, then aim again or go back to IDLE.
class Enemy_Boss_System : public EnemySystem<Enemy_Boss> {
 public:
  using EnemySystem::EnemySystem;

  static void Install(engine::Runtime& runtime);

 protected:
  void HandleBehaviors(EnemyBase& enemy, engine::Vector3 p, float dt) override;
  void HandleStates(EnemyBase& enemy, engine::Vector3 p, float dt) override;
};

}  // namespace tamo
