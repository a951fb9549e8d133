#pragma once

#include "game/enemies/EnemySystem.h"
#include "game/enemies/Enemy_Exploder.h"

namespace tamo {

// Drives every exploder once a frame: it walks at its target for WalkDuration seconds (or
// until the target is within aim range), aims at the nearest player for the weapon's aim
// time and then attacks once. Its destination follows the target at the exact interval.
class Enemy_Exploder_System : public EnemySystem<Enemy_Exploder> {
 public:
  using EnemySystem::EnemySystem;

  // Adds the system to the runtime's world unless it is there already.
  static void Install(engine::Runtime& runtime);

 protected:
  void HandleBehaviors(EnemyBase& enemy, engine::Vector3 p, float dt) override;
  void HandleStates(EnemyBase& enemy, engine::Vector3 p, float dt) override;
  float DestinationJitter() override { return 0; }
};

}  // namespace tamo
