/*
 * Adds the stun after an attack to the common enemy and registers the boss with its own behaviour
 * system.
 */
#include "game/enemies/Enemy_Boss.h"

#include "engine/core/Runtime.h"
#include "game/enemies/EnemyPosition.h"
#include "game/enemies/Enemy_Boss_System.h"

namespace tamo {

void Enemy_Boss::Awake() {
  EnemyBase::Awake();
  Enemy_Boss_System::Install(runtime());
}

void Enemy_Boss::SetState(State newState) {
  if (!ServerOnly("void Enemy_Boss::SetState(State)")) return;
  // Death is never turned into a stun: a boss killed mid-attack dies.
  if (EnemyState.Get() == State::ATTACKING && StunAfterAttack && newState != State::DEAD)
    newState = State::STUNNED;
  // Must come before the lines below: the base records ATTACKING as the previous state, and IDLE
  // has to replace it. A repeated stun is refused by the base but still restarts the blocked time.
  EnemyBase::SetState(newState);
  if (newState == State::STUNNED) {
    SetPreviousState(State::IDLE);
    _currentBlockedTime = StunDuration;
  }
}

void Enemy_Boss::AddTypeComponent(engine::World& world, engine::Entity entity) {
  world.Add<EnemyOfType<Enemy_Boss>>(entity, engine::Ref<Enemy_Boss>(this));
}

}  // namespace tamo
