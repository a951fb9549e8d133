#pragma once

#include "engine/routines/RoutineHandle.h"
#include "game/enemies/EnemyBase.h"

namespace tamo {

// The room's big enemy, driven by Enemy_Boss_System. With StunAfterAttack every change
// away from ATTACKING (but death) becomes a stun of StunDuration seconds, after which it
// starts over from IDLE.
class Enemy_Boss : public EnemyBase {
 public:
  float StunDuration = 3;
  bool StunAfterAttack = false;
  engine::RoutineHandle _handle;

  using EnemyBase::SetState;
  void SetState(State newState) override;
  void Awake() override;

 protected:
  void AddTypeComponent(engine::World& world, engine::Entity entity) override;
};

}  // namespace tamo
