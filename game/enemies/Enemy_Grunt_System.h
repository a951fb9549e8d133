#pragma once

#include "game/enemies/EnemySystem.h"
#include "game/enemies/Enemy_Grunt.h"

namespace tamo {

// Drives every grunt once a frame: targets and destinations by its behaviour, then its
// walk, aim and attack cycle with the timings of its weapon. The grunt's aim and the end
// of an attack phase come 0.2 s after they are decided.
class Enemy_Grunt_System : public EnemySystem<Enemy_Grunt> {
 public:
  using EnemySystem::EnemySystem;

  // Adds the system to the runtime's world unless it is there already.
  static void Install(engine::Runtime& runtime);

 protected:
  void HandleBehaviors(EnemyBase& enemy, engine::Vector3 p, float dt) override;
  void HandleStates(EnemyBase& enemy, engine::Vector3 p, float dt) override;
};

// The target searches of a behaviour, shared by the grunt and the boss.
void HandleGruntBehaviors(EnemyBase& enemy, engine::Vector3 p);

}  // namespace tamo
