#pragma once

#include "game/enemies/EnemySystem.h"
#include "game/enemies/Enemy_Cardboardbox.h"

namespace tamo {

// Drives every cardboard box once a frame: a pause of TimeBetweenJumps seconds (held in
// AIMING), a hop of up to a second (RUNNING when aggressive, else WALKING) toward a new
// random point, and again. It never fires and never looks for players.
class Enemy_Cardboardbox_System : public EnemySystem<Enemy_Cardboardbox> {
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
