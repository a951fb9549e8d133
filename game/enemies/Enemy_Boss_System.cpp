/*
 * Runs the boss's cycle of searching, approaching, aiming and attacking, with the target behaviour
 * borrowed from the grunt. Each tick handles a blocked state first, then the change to aiming,
 * then the current state. The fire, aim and shoot timers are kept on the boss and carry over
 * between ticks.
 */
#include "game/enemies/Enemy_Boss_System.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/enemies/Enemy_Grunt_System.h"

namespace tamo {

using engine::Vector3;

namespace {

// Search range of an AGRESSIVE boss; it is still a limit, so players farther off are not found.
constexpr float kAnywhere = 1000;

void Attacking(EnemyBase& boss, const Weapon& weapon, float dt) {
  boss._curFireInterval += dt;
  // A FireRate of 2 gives a shot every 0.5 s. One tick fires at most once, and time beyond the
  // interval is dropped.
  if (boss._curFireInterval >= 1 / weapon.FireRate) {
    boss.Attack();
    boss._curFireInterval = 0;
  }
  boss._currentShootTime += dt;
  if (boss._currentShootTime < weapon.ENEMY_ShootDuration) return;
  boss._currentShootTime = 0;
  // Measured to the point stored when aiming began, not to where the target is now.
  const float toAim = Vector3::Distance(boss.GetTransform().Position(), boss.AimTarget);
  boss.SetState(toAim > static_cast<float>(weapon.AimRange) ? State::IDLE : State::AIMING);
}

// The first shot of the attack comes at the next tick.
void Aiming(EnemyBase& boss, const Weapon& weapon, float dt) {
  if (!boss.Target.Get()) {
    boss.SetState(State::WALKING);
    return;
  }
  boss._currentAimTime += dt;
  if (boss._currentAimTime >= weapon.ENEMY_AimDuration) {
    boss._currentAimTime = 0;
    boss.SetState(State::ATTACKING);
    // Loaded with a full interval so that the next tick passes the fire test at once.
    boss._curFireInterval = 1 / weapon.FireRate;
  }
}

}  // namespace

void Enemy_Boss_System::Install(engine::Runtime& runtime) {
  InstallEnemySystem<Enemy_Boss_System>(runtime.Ecs(), runtime);
}

void Enemy_Boss_System::HandleBehaviors(EnemyBase& boss, Vector3 p, float) { HandleGruntBehaviors(boss, p); }

void Enemy_Boss_System::HandleStates(EnemyBase& boss, Vector3 p, float dt) {
  if (boss.EnemyState.Get() != State::DEAD) p = boss.GetTransform().Position();
  // Tested before the weapon, so a stun also runs out for a boss without one.
  if (boss.isStateBlockingActions) {
    boss._currentBlockedTime -= dt;
    if (boss._currentBlockedTime <= 0) boss.SetPreviousState();
    return;
  }
  const Weapon* weapon = boss.EquippedWeapon.get();
  if (!weapon) return;
  State state = boss.EnemyState.Get();
  if (state != State::ATTACKING && state != State::AIMING) {
    const engine::SceneObject* target = boss.Target.Get().Get();
    if (target && Vector3::Distance(boss.GetTransform().Position(), target->GetTransform().Position()) <
                      static_cast<float>(weapon->AimRange))
      boss.SetState(State::AIMING);
    // Read again so that a boss that has just come into range starts its aim time in this same
    // tick.
    state = boss.EnemyState.Get();
  }
  switch (state) {
    case State::ATTACKING:
      Attacking(boss, *weapon, dt);
      break;
    case State::AIMING:
      Aiming(boss, *weapon, dt);
      break;
    case State::IDLE: {
      const float range = boss.EnemyBehavior.Get() == Behavior::AGRESSIVE ? kAnywhere : boss.AggravationRange;
      // With nobody in range this passes null, and the boss stays in IDLE and searches again next
      // tick.
      boss.SetTarget(boss.getTargetPlayer(p, range));
      if (boss.Target.Get()) boss.SetState(State::WALKING);
      break;
    }
    // A walking boss needs no step here: its agent carries it, and the range test above ends the
    // walk.
    default:
      break;
  }
}

}  // namespace tamo
