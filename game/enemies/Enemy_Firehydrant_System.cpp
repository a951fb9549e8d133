/*
 * Leads a hydrant through rest, hop, aim and volley: IDLE, WALKING, AIMING, ATTACKING and back to
 * IDLE. HandleStates runs the rest and the hop itself and hands the other two to Aiming and
 * Attacking, which need a weapon for their timings. AllowDamage goes false at take-off and true
 * again on landing, so a new way out of the hop has to restore it too.
 */
#include "game/enemies/Enemy_Firehydrant_System.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace tamo {

using engine::Vector3;

namespace {

constexpr float kAttackToIdle = 0.2f;
constexpr float kWanderEvery = 5;
// The point AlwaysAimDown faces.
constexpr Vector3 kDown{0, 0, 1};

void Aiming(Enemy_Firehydrant& hydrant, const Weapon& weapon, float dt) {
  if (hydrant.AlwaysAimDown) hydrant.GetTransform().LookAt(kDown);
  hydrant._currentAimTime += dt;
  if (hydrant._currentAimTime < weapon.ENEMY_AimDuration) return;
  hydrant._currentAimTime = 0;
  hydrant.SetState(State::ATTACKING);
  hydrant._curFireInterval = weapon.FireRate;
}

// One volley, then back to rest.
void Attacking(Enemy_Firehydrant& hydrant, const Weapon& weapon, float dt) {
  hydrant._curFireInterval += dt;
  if (hydrant._curFireInterval < 1 / weapon.FireRate) return;
  if (hydrant.AlwaysAimDown) hydrant.GetTransform().LookAt(kDown);
  hydrant.Attack();
  // The change to IDLE takes effect 0.2 s later, so ATTACKING goes on for a few frames. From 0, a
  // FireRate of 2 asks for 0.5 s before another volley, longer than that delay.
  hydrant._curFireInterval = 0;
  hydrant.SetState(State::IDLE, kAttackToIdle);
}

}  // namespace

void Enemy_Firehydrant_System::Install(engine::Runtime& runtime) {
  InstallEnemySystem<Enemy_Firehydrant_System>(runtime.Ecs(), runtime);
}

// A burning hydrant burns as every other enemy does: through its entity's health, once a
// second.
void Enemy_Firehydrant_System::Tick(EnemyBase& enemy, engine::Entity entity, float dt) {
  HopperTick(enemy, entity, dt);
}

void Enemy_Firehydrant_System::HandleBehaviors(EnemyBase& hydrant, Vector3 p, float) {
  if (hydrant.EnemyState.Get() != State::IDLE) return;
  float radius = 0;
  switch (hydrant.EnemyBehavior.Get()) {
    // Roaming counts as walking here, while the cardboard box gives it RunSpeed.
    case Behavior::PASSIVE:
    case Behavior::ROAMING:
      radius = hydrant.WalkSpeed;
      break;
    case Behavior::AGRESSIVE:
      radius = hydrant.RunSpeed;
      break;
    default:
      return;
  }
  WanderEvery(hydrant, p, radius, kWanderEvery);
}

void Enemy_Firehydrant_System::HandleStates(EnemyBase& enemy, Vector3 p, float dt) {
  auto& hydrant = static_cast<Enemy_Firehydrant&>(enemy);
  if (CountDownBlock(hydrant, dt)) return;
  const Weapon* weapon = hydrant.EquippedWeapon.get();
  switch (hydrant.EnemyState.Get()) {
    case State::IDLE:
      // Counted at rest alone, unlike the box's pause, which its Tick raises in every state.
      hydrant._currentTimeBetweenJumps += dt;
      if (hydrant.Target.Get() && hydrant.EnemyBehavior.Get() != Behavior::STATIC)
        hydrant.SetState(State::AIMING);
      if (hydrant._currentTimeBetweenJumps >= hydrant.TimeBetweenJumps) {
        // Bullets pass through it until it lands.
        hydrant.AllowDamage = false;
        hydrant.SetState(State::WALKING);
      }
      break;
    case State::WALKING:
    case State::RUNNING: {
      const bool running = hydrant.EnemyState.Get() == State::RUNNING;
      hydrant.curMoveTime += dt;
      // A hop halted by a contact may not arrive; the two-second limit still lands it, and with
      // that AllowDamage comes back.
      if (!hydrant.IsTargetReached() && hydrant.curMoveTime < Enemy_Firehydrant::kLongestHop) break;
      hydrant.curMoveTime = 0;
      hydrant._currentTimeBetweenJumps = 0;
      hydrant.AllowDamage = true;
      hydrant.SetState(State::AIMING);
      // The next hop's goal is chosen now, before the aim and the volley.
      if (!hydrant.Target.Get())
        PickHopDestination(hydrant, p, running ? hydrant.RunSpeed : hydrant.WalkSpeed);
      break;
    }
    case State::AIMING:
      if (weapon) Aiming(hydrant, *weapon, dt);
      break;
    case State::ATTACKING:
      if (weapon) Attacking(hydrant, *weapon, dt);
      break;
    default:
      break;
  }
}

}  // namespace tamo
