/*
 * Finds targets for a grunt and moves it between approach, aim and attack. HandleGruntBehaviors
 * searches on a timer that depends on the behaviour; HandleStates calls Approach, Aiming or
 * Attacking for the current state, and the last two run only with a weapon. The counters and
 * allowFire live on the enemy, so each phase picks up where it stopped in the last frame. Losing
 * the target ends an aim or an attack early. Enemy_Exploder_System borrows HandleGruntBehaviors
 * for its own enemies.
 */
#include "game/enemies/Enemy_Grunt_System.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace tamo {

using engine::Vector3;

namespace {

constexpr float kAimDelay = 0.2f;
constexpr float kAnywhere = 1000;

float DistanceTo(const EnemyBase& enemy, const engine::SceneObject& target) {
  return Vector3::Distance(enemy.GetTransform().Position(), target.GetTransform().Position());
}

// Behaviours that go straight back to aiming after a shoot phase; STATIC and SHOOT_ONCE_AND_MOVE
// go to rest and sit out a wait first.
bool Keeps(Behavior behavior) {
  return behavior == Behavior::PASSIVE || behavior == Behavior::ROAMING || behavior == Behavior::AGRESSIVE;
}

// Waits for its aim to settle, then attacks.
void Aiming(EnemyBase& enemy, const Weapon& weapon, float dt) {
  if (!enemy.Target.Get()) {
    enemy.SetState(enemy.EnemyBehavior.Get() == Behavior::STATIC ? State::IDLE : State::WALKING);
    return;
  }
  enemy.RotateTowardsTarget();
  enemy._currentAimTime += dt;
  if (enemy._currentAimTime >= weapon.ENEMY_AimDuration) {
    enemy._currentAimTime = 0;
    enemy.allowFire = true;
    enemy.SetState(State::ATTACKING);
  }
}

// Fires at the weapon's rate for its shoot duration, then aims again while the aim point
// is in range, or rests.
void Attacking(EnemyBase& enemy, const Weapon& weapon, float dt) {
  enemy._curFireInterval += dt;
  // A default AimTarget counts as no aim point, so the grunt rests rather than fire at it.
  if (!enemy.Target.Get() || enemy.AimTarget == Vector3{}) {
    enemy.SetState(State::IDLE);
    return;
  }
  // At a FireRate of 4 an attack is due every 0.25 s. Going back to 0 drops the excess: with
  // frames of 0.1 s the third one fires, at 0.3 s.
  if (enemy._curFireInterval >= 1 / weapon.FireRate) {
    if (enemy.allowFire) enemy.Attack();
    enemy._curFireInterval = 0;
  }
  enemy._currentShootTime += dt;
  if (enemy._currentShootTime < weapon.ENEMY_ShootDuration) return;
  enemy._currentShootTime = 0;
  // The next state comes 0.2 s later; until then ATTACKING still runs, and this keeps it from
  // firing until Aiming sets the flag again.
  enemy.allowFire = false;
  const float toAim = Vector3::Distance(enemy.GetTransform().Position(), enemy.AimTarget);
  if (toAim <= static_cast<float>(weapon.AimRange) && Keeps(enemy.EnemyBehavior.Get())) {
    enemy.SetState(State::AIMING, kAimDelay);
  } else {
    // Starts the wait that Approach measures: with TimeToWalkBetweenShootAndAim at 2, a static
    // grunt stays in IDLE for 2 s and a SHOOT_ONCE_AND_MOVE one walks for 2 s before it may aim.
    enemy._currentTimeToWalkBetweenShootAndAim = 0;
    enemy.SetState(State::IDLE, kAimDelay);
  }
}

// IDLE, WALKING, RUNNING: find a target, decide whether to aim at it.
void Approach(EnemyBase& enemy, const Weapon* weapon, Vector3 p, float dt) {
  engine::SceneObject* target = enemy.Target.Get().Get();
  if (!target) {
    if (weapon) enemy.SetTarget(enemy.getTargetPlayer(p, static_cast<float>(weapon->AimRange)));
    return;
  }
  if (!weapon) return;
  const float aimRange = static_cast<float>(weapon->AimRange);
  const Behavior behavior = enemy.EnemyBehavior.Get();
  if (behavior == Behavior::STATIC) {
    enemy._currentTimeToWalkBetweenShootAndAim += dt;
    if (enemy._currentTimeToWalkBetweenShootAndAim < enemy.TimeToWalkBetweenShootAndAim) {
      enemy.SetState(State::IDLE);
    } else if (DistanceTo(enemy, *target) < aimRange) {
      enemy.GetTransform().LookAt(target->GetTransform().Position());
      enemy.SetState(State::AIMING, kAimDelay);
    }
  } else if (behavior == Behavior::SHOOT_ONCE_AND_MOVE &&
             enemy._currentTimeToWalkBetweenShootAndAim < enemy.TimeToWalkBetweenShootAndAim) {
    enemy.SetState(State::WALKING);
  } else if (DistanceTo(enemy, *target) < aimRange) {
    enemy.SetState(State::AIMING, kAimDelay);
  }
}

}  // namespace

void Enemy_Grunt_System::Install(engine::Runtime& runtime) {
  InstallEnemySystem<Enemy_Grunt_System>(runtime.Ecs(), runtime);
}

void HandleGruntBehaviors(EnemyBase& enemy, Vector3 p) {
  const bool hasTarget = static_cast<bool>(enemy.Target.Get());
  switch (enemy.EnemyBehavior.Get()) {
    case Behavior::STATIC:
      // Without a target it searches on each call; with one, it looks again after a second, so the
      // choice can change.
      if ((enemy._timeSinceTarget >= 1 || !hasTarget) && enemy.EquippedWeapon) {
        enemy._timeSinceTarget = 0;
        enemy.SetTarget(enemy.getTargetPlayer(p, static_cast<float>(enemy.EquippedWeapon->AimRange)));
      }
      break;
    case Behavior::PASSIVE:
    case Behavior::ROAMING:
      // Both must hold, so a wanderer that has a target is not sent elsewhere.
      if (enemy._timeSinceTarget >= 5 && !hasTarget) {
        const float distance = enemy.EnemyBehavior.Get() == Behavior::PASSIVE ? 5.f : 10.f;
        enemy.SetTarget(enemy.getNewRandomTargetVector3(p, distance));
        enemy._timeSinceTarget = 0;
      }
      break;
    case Behavior::AGRESSIVE:
      if (enemy._timeSinceTarget >= 3 || !hasTarget) {
        enemy.SetTarget(enemy.getTargetPlayer(p, kAnywhere));
        if (!enemy.Target.Get()) enemy.SetTarget(enemy.getNewRandomTargetVector3(p, 5));
        enemy._timeSinceTarget = 0;
      }
      break;
    // No search here: Approach and the IDLE step of HandleStates find its players.
    case Behavior::SHOOT_ONCE_AND_MOVE:
      break;
  }
}

void Enemy_Grunt_System::HandleBehaviors(EnemyBase& enemy, Vector3 p, float) {
  HandleGruntBehaviors(enemy, p);
}

void Enemy_Grunt_System::HandleStates(EnemyBase& enemy, Vector3 p, float dt) {
  if (enemy.EnemyState.Get() != State::DEAD) p = enemy.GetTransform().Position();
  if (enemy.isStateBlockingActions) {
    enemy._currentBlockedTime -= dt;
    if (enemy._currentBlockedTime <= 0) enemy.SetPreviousState();
    return;
  }
  const Weapon* weapon = enemy.EquippedWeapon.get();
  State state = enemy.EnemyState.Get();
  if (state != State::ATTACKING && state != State::AIMING) {
    Approach(enemy, weapon, p, dt);
    // Approach may have changed the state, so the old copy no longer decides what runs.
    state = enemy.EnemyState.Get();
    if (state == State::IDLE) {
      const Behavior behavior = enemy.EnemyBehavior.Get();
      enemy.SetTarget(
          enemy.getTargetPlayer(p, behavior == Behavior::AGRESSIVE ? kAnywhere : enemy.AggravationRange));
      if (behavior != Behavior::STATIC && !enemy.IsTargetReached()) enemy.SetState(State::WALKING);
      return;
    }
    if (state == State::WALKING || state == State::RUNNING) {
      enemy._currentTimeToWalkBetweenShootAndAim += dt;
      return;
    }
  }
  if (!weapon) return;
  if (state == State::AIMING)
    Aiming(enemy, *weapon, dt);
  else if (state == State::ATTACKING)
    Attacking(enemy, *weapon, dt);
}

}  // namespace tamo
