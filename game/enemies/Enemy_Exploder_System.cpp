/*
 * Takes an exploder from searching through walking and aiming to its attack. HandleStates checks
 * the range to the target before it runs the step for the state; HandleBehaviors leaves the choice
 * of targets to the grunt's rules, except for SHOOT_ONCE_AND_MOVE. The steps share counters kept
 * on the exploder and the HasAttacked flag, which Attack sets and entering AIMING clears.
 * Enemy_Exploder::SetState refuses to leave AIMING for anything but ATTACKING or DEAD, so a
 * request for WALKING during an aim has no effect.
 */
#include "game/enemies/Enemy_Exploder_System.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/enemies/Enemy_Grunt_System.h"

namespace tamo {

using engine::Vector3;

namespace {

constexpr float kAnywhere = 1000;

// Off to a random point as far away as it walks in a second.
void WalkSomewhere(Enemy_Exploder& exploder, Vector3 p) {
  exploder.SetTarget(exploder.getNewRandomTargetVector3(p, exploder.WalkSpeed));
  exploder.SetState(State::WALKING);
}

// Faces the nearest player in range while the aim settles. The first attack comes once
// the fire interval, started at the weapon's FireRate itself, reaches 1 / FireRate.
void Aiming(Enemy_Exploder& exploder, const Weapon& weapon, Vector3 p, float dt) {
  if (engine::SceneObject* player = exploder.getTargetPlayer(p, static_cast<float>(weapon.AimRange)))
    exploder.GetTransform().LookAt(player->GetTransform().Position());
  // The aim runs on with or without a player in range; the search above only decides where it
  // faces.
  exploder._currentAimTime += dt;
  if (exploder._currentAimTime < weapon.ENEMY_AimDuration) return;
  exploder._currentAimTime = 0;
  exploder.SetState(State::ATTACKING);
  exploder._curFireInterval = weapon.FireRate;
}

void Attacking(Enemy_Exploder& exploder, const Weapon& weapon, Vector3 p, float dt) {
  exploder._curFireInterval += dt;
  // At a FireRate of 2 the interval starts at 2, past 1 / 2, and the attack comes on the first
  // frame here; at 0.5 it starts at 0.5 and has 1.5 s to go until 2.
  if (exploder._curFireInterval >= 1 / weapon.FireRate) {
    if (!exploder.HasAttacked) exploder.Attack();
    exploder._curFireInterval = 0;
  }
  exploder._currentShootTime += dt;
  if (exploder._currentShootTime < weapon.ENEMY_ShootDuration) return;
  exploder._currentShootTime = 0;
  const float toAim = Vector3::Distance(exploder.GetTransform().Position(), exploder.AimTarget);
  if (toAim > static_cast<float>(weapon.AimRange))
    exploder.SetState(State::IDLE);
  else if (exploder.EnemyBehavior.Get() != Behavior::SHOOT_ONCE_AND_MOVE)
    exploder.SetState(State::AIMING);
  else
    WalkSomewhere(exploder, p);
}

// IDLE: look for a player and go for it.
void Searching(Enemy_Exploder& exploder, Vector3 p) {
  const Behavior behavior = exploder.EnemyBehavior.Get();
  exploder.SetTarget(
      exploder.getTargetPlayer(p, behavior == Behavior::AGRESSIVE ? kAnywhere : exploder.AggravationRange));
  if (exploder.Target.Get()) {
    // A static exploder keeps the target but stays in IDLE until HandleStates finds it within aim
    // range.
    if (behavior == Behavior::STATIC) return;
    exploder.SetState(State::WALKING);
  }
  if (behavior == Behavior::SHOOT_ONCE_AND_MOVE) WalkSomewhere(exploder, p);
}

}  // namespace

void Enemy_Exploder_System::Install(engine::Runtime& runtime) {
  InstallEnemySystem<Enemy_Exploder_System>(runtime.Ecs(), runtime);
}

void Enemy_Exploder_System::HandleBehaviors(EnemyBase& enemy, Vector3 p, float) {
  auto& exploder = static_cast<Enemy_Exploder&>(enemy);
  if (exploder.EnemyBehavior.Get() != Behavior::SHOOT_ONCE_AND_MOVE) return HandleGruntBehaviors(exploder, p);
  const State state = exploder.EnemyState.Get();
  // An exploder that survives its attack leaves without waiting out the shoot duration. One that
  // already walks is left alone, or it would get a new random point every frame.
  if (exploder.HasAttacked && state != State::WALKING && state != State::RUNNING) WalkSomewhere(exploder, p);
}

void Enemy_Exploder_System::HandleStates(EnemyBase& enemy, Vector3 p, float dt) {
  auto& exploder = static_cast<Enemy_Exploder&>(enemy);
  if (exploder.EnemyState.Get() != State::DEAD) p = exploder.GetTransform().Position();
  if (CountDownBlock(exploder, dt)) return;
  // Aiming and attacking run on the weapon's timings; without one the exploder only walks.
  const Weapon* weapon = exploder.EquippedWeapon.get();
  State state = exploder.EnemyState.Get();
  if (state != State::AIMING && state != State::ATTACKING) {
    const engine::SceneObject* target = exploder.Target.Get().Get();
    if (weapon && target &&
        Vector3::Distance(exploder.GetTransform().Position(), target->GetTransform().Position()) <
            static_cast<float>(weapon->AimRange))
      exploder.SetState(State::AIMING);
    // SetState may have changed the state above, and a fresh AIMING then goes on to its first
    // aiming step in this same frame.
    state = exploder.EnemyState.Get();
    if (state == State::IDLE) return Searching(exploder, p);
    if (state == State::WALKING) {
      exploder.CurWalkDuration += dt;
      if (exploder.CurWalkDuration >= exploder.WalkDuration) {
        exploder.CurWalkDuration = 0;
        exploder.SetState(State::AIMING);
      }
      return;
    }
  }
  if (!weapon) return;
  if (state == State::AIMING)
    Aiming(exploder, *weapon, p, dt);
  else if (state == State::ATTACKING)
    Attacking(exploder, *weapon, p, dt);
}

}  // namespace tamo
