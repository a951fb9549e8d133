#pragma once

#include "game/enemies/EnemySystem.h"
#include "game/enemies/Enemy_Firehydrant.h"

namespace tamo {

// Drives every fire hydrant once a frame: it rests TimeBetweenJumps seconds, hops (out of
// reach of bullets) for up to two seconds, aims for the weapon's aim time and fires one
// volley, then rests again. It never looks for players; its destination follows a target
// only between hops.
class Enemy_Firehydrant_System : public EnemySystem<Enemy_Firehydrant> {
 public:
  using EnemySystem::EnemySystem;

  // Adds the system to the runtime's world unless it is there already.
  static void Install(engine::Runtime& runtime);

  void Tick(EnemyBase& enemy, engine::Entity entity, float dt) override;

 protected:
  void HandleBehaviors(EnemyBase& enemy, engine::Vector3 p, float dt) override;
  void HandleStates(EnemyBase& enemy, engine::Vector3 p, float dt) override;
};

}  // namespace tamo
