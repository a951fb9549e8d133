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

void EnemySystemBase::Hold(EnemyBase& enemy) {
  engine::PathAgent* agent = enemy._ai.Get();
  if (!agent) return;
  _couldMove = agent->CanMove();
  agent->SetCanMove(false);
}

float EnemySystemBase::DestinationJitter() { return _runtime.Rng().Range(-0.2f, 0.2f); }

void EnemySystemBase::Tick(EnemyBase& enemy, engine::Entity entity, float dt) {
  engine::World& world = _runtime.Ecs();
  if (Health* health = world.Get<Health>(entity)) {
    if (enemy.burnTimer <= 0) {
      enemy.burnTimer = 1;
      health->Value -= enemy.burnDamage;
    }
    if (health->Value != enemy._currentHP.Get()) enemy.SetHP(health->Value);
  }
  enemy._timeSinceTarget += dt;
  enemy._targetRefreshcurInterval += dt;
  if (enemy.isOnFire) enemy.burnTimer -= dt;

  // The position component follows the object: the searches below measure from here.
  const engine::Vector3 p = enemy.GetTransform().Position();
  if (EnemyPosition* position = world.Get<EnemyPosition>(entity)) position->Value = p;
  HandleBehaviors(enemy, p, dt);
  HandleStates(enemy, p, dt);

  const float r = DestinationJitter();
  engine::SceneObject* target = enemy.Target.Get().Get();
  if (enemy._targetRefreshcurInterval >= enemy._targetRefreshInterval + r && target) {
    enemy.SetTarget(target->GetTransform().Position());
    enemy._targetRefreshcurInterval = 0;
  }
}

}  // namespace tamo
