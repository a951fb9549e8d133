/*
 * Advances one enemy by one frame and holds the helpers the enemy types build their own steps
 * from. A tick first settles burning and health, then advances the timers, runs the type's
 * behaviour and state steps, and last lets the destination follow the target. The timers live on
 * the enemy, not in the system, and whichever helper acts on a timer also resets it. Health comes
 * first so that an enemy that has just died is already DEAD when the type's steps run.
 */
#include "game/enemies/EnemySystem.h"

#include "engine/core/Runtime.h"
#include "engine/navigation/PathAgent.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/enemies/EnemyBase.h"
#include "game/match/MatchManager.h"

namespace tamo {

bool EnemySystemBase::FrameGate() const {
  MatchManager* match = MatchManager::Instance(_runtime);
  return match && !match->activePlayers.empty() && !MatchManager::ceaseFire(_runtime);
}

// Only the move flag is cleared; state and maximum speed stay. StartAgent, run on entry to a
// moving state, sets the flag again.
void EnemySystemBase::Hold(EnemyBase& enemy) {
  engine::PathAgent* agent = enemy._ai.Get();
  if (!agent) return;
  _couldMove = agent->CanMove();
  agent->SetCanMove(false);
}

float EnemySystemBase::DestinationJitter() { return _runtime.Rng().Range(-0.2f, 0.2f); }

void EnemySystemBase::BurnAndSyncHealth(EnemyBase& enemy, engine::Entity entity) {
  Health* health = _runtime.Ecs().Get<Health>(entity);
  if (!health) return;
  // The timer runs down only while the enemy is on fire, so a burnDamage of 5 costs 5 health per
  // second of burning. It restarts at 1 whatever the overshoot.
  if (enemy.burnTimer <= 0) {
    enemy.burnTimer = 1;
    health->Value -= enemy.burnDamage;
  }
  if (health->Value != enemy._currentHP.Get()) enemy.SetHP(health->Value);
}

void EnemySystemBase::FollowTarget(EnemyBase& enemy) {
  const float r = DestinationJitter();
  engine::SceneObject* target = enemy.Target.Get().Get();
  // The jitter is drawn anew each tick: an interval of 0.5 comes due somewhere between 0.3 and
  // 0.7. Without a target the counter keeps growing, so a new target is followed at once.
  if (enemy._targetRefreshcurInterval >= enemy._targetRefreshInterval + r && target) {
    enemy.SetTarget(target->GetTransform().Position());
    enemy._targetRefreshcurInterval = 0;
  }
}

void EnemySystemBase::HopperTick(EnemyBase& enemy, engine::Entity entity, float dt) {
  BurnAndSyncHealth(enemy, entity);
  engine::Vector3 p = enemy.GetTransform().Position();
  if (EnemyPosition* position = _runtime.Ecs().Get<EnemyPosition>(entity)) {
    // Once dead, the component keeps the last living position, and the steps below get that one.
    if (enemy.EnemyState.Get() != State::DEAD) position->Value = p;
    p = position->Value;
  }
  enemy._timeSinceTarget += dt;
  enemy._targetRefreshcurInterval += dt;
  if (enemy.isOnFire) enemy.burnTimer -= dt;
  HandleBehaviors(enemy, p, dt);
  HandleStates(enemy, p, dt);
  if (!IsHopping(enemy)) FollowTarget(enemy);
}

bool EnemySystemBase::IsHopping(const EnemyBase& enemy) {
  const State state = enemy.EnemyState.Get();
  return state == State::WALKING || state == State::RUNNING;
}

void EnemySystemBase::PickHopDestination(EnemyBase& enemy, engine::Vector3 p, float radius) {
  const engine::Vector3 destination = enemy.getNewRandomTargetVector3(p, radius);
  enemy.SetTarget(destination);
  // Taking the height from p keeps the turn level; a point equal to the enemy's own position gives
  // no direction and is skipped.
  const engine::Vector3 face{destination.x, p.y, destination.z};
  if ((face - enemy.GetTransform().Position()).SqrMagnitude() > 0) enemy.GetTransform().LookAt(face);
}

bool EnemySystemBase::CountDownBlock(EnemyBase& enemy, float dt) {
  if (!enemy.isStateBlockingActions) return false;
  enemy._currentBlockedTime -= dt;
  // Entering an unblocked state clears the flag, yet this frame still counts as blocked, so the
  // type's own step resumes on the next one.
  if (enemy._currentBlockedTime <= 0) enemy.SetPreviousState();
  return true;
}

void EnemySystemBase::WanderEvery(EnemyBase& enemy, engine::Vector3 p, float radius, float every) {
  if (enemy._timeSinceTarget < every) return;
  if (!enemy.Target.Get()) PickHopDestination(enemy, p, radius);
  // Reset even when a target prevented the pick, so an enemy that loses its target may wait up to
  // `every` seconds to wander.
  enemy._timeSinceTarget = 0;
}

void EnemySystemBase::Tick(EnemyBase& enemy, engine::Entity entity, float dt) {
  BurnAndSyncHealth(enemy, entity);
  enemy._timeSinceTarget += dt;
  enemy._targetRefreshcurInterval += dt;
  if (enemy.isOnFire) enemy.burnTimer -= dt;

  // The position component follows the object: the searches below measure from here.
  const engine::Vector3 p = enemy.GetTransform().Position();
  if (EnemyPosition* position = _runtime.Ecs().Get<EnemyPosition>(entity)) position->Value = p;
  HandleBehaviors(enemy, p, dt);
  HandleStates(enemy, p, dt);
  FollowTarget(enemy);
}

}  // namespace tamo
