#include "game/enemies/Enemy_Exploder.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/enemies/EnemyPosition.h"
#include "game/enemies/Enemy_Exploder_System.h"
#include "game/gui/GuiPort.h"
#include "game/match/MatchManager.h"
#include "game/settings/SettingsManager.h"

namespace tamo {

using engine::Vector3;

void Enemy_Exploder::Awake() {
  EnemyBase::Awake();
  Enemy_Exploder_System::Install(runtime());
  _DistanceHandle = runtime().StartRoutine(WatchPlayerDistance(), engine::Segment::Update, &Owner());
}

engine::Routine Enemy_Exploder::WatchPlayerDistance() {
  for (;;) {
    const Vector3 at = GetTransform().Position();
    PlayerInRange = false;
    for (engine::SceneObject* player : runtime().FindObjectsWithTag("Player"))
      if (Vector3::Distance(player->GetTransform().Position(), at) <= kPlayerNearby) PlayerInRange = true;
    co_await engine::Seconds(1);
  }
}

void Enemy_Exploder::SetState(State newState) {
  if (!ServerOnly("void Enemy_Exploder::SetState(State)")) return;
  if (EnemyState.Get() == State::AIMING && newState != State::ATTACKING && newState != State::DEAD) return;
  EnemyBase::SetState(newState);
  if (newState == State::AIMING) HasAttacked = false;
}

void Enemy_Exploder::SetBehavior(Behavior newBehavior) {
  if (newBehavior == Behavior::AGRESSIVE) return;
  EnemyBase::SetBehavior(newBehavior);
}

void Enemy_Exploder::Attack() {
  if (!ServerOnly("void Enemy_Exploder::Attack()")) return;
  if (HasAttacked) return;
  EnemyBase::Attack();
  HasAttacked = true;
  if (DieOnAttack) Explode();
}

// The blast ends the exploder by its own path: out of the match's enemies at once, gone
// from every device a moment later, its health never run down and no death cry.
void Enemy_Exploder::Explode() {
  if (IsClient()) {
    if (const SettingsManager* settings = SettingsManager::Instance(runtime()))
      GuiPort::Of(runtime()).ShakeCamera(settings->SmallShakeDuration, settings->SmallShakeAmount);
  }
  if (MatchManager* match = MatchManager::Instance(runtime())) {
    // Every client hears the blast where it happened.
    match->RpcPlaySound(Audio::SoundsetCategory::EXPLOSIONS, "explosion_enemy", GetTransform().Position(),
                        -1);
    match->EnemyDied(this);
  }
  // A change still pending would bring it back to aim or walk.
  _stateHandle.Stop();
  SetState(State::DEAD);
  runtime().StartRoutine(DestroyAfter(kRemovalDelay), engine::Segment::Update, &Owner());
}

void Enemy_Exploder::AddTypeComponent(engine::World& world, engine::Entity entity) {
  world.Add<EnemyOfType<Enemy_Exploder>>(entity, engine::Ref<Enemy_Exploder>(this));
}

}  // namespace tamo
