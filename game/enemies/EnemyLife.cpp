// Health, death and removal of an enemy.

#include "engine/core/Runtime.h"
#include "engine/navigation/PathAgent.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/enemies/EnemyBase.h"
#include "game/enemies/EnemyVisuals.h"
#include "game/match/MatchManager.h"
#include "game/projectiles/SpriteEntitySpawner.h"

namespace tamo {

// Damage reaches the entity's Health; the behaviour system brings it here. Anything
// below 1 is death, once.
void EnemyBase::SetHP(float value) {
  // A value below 1 is stored as 0, so 0.6 left is death. The DEAD test keeps Die to one run: a
  // later call with, say, -3 falls to the last branch and is merely stored.
  if (!ServerOnly("void EnemyBase::SetHP(float)")) return;
  if (value > MaxHP) {
    _currentHP = MaxHP;
  } else if (value < 1 && EnemyState.Get() != State::DEAD) {
    _currentHP = 0.f;
    Die();
  } else {
    _currentHP = value;
  }
}

void EnemyBase::OnHealthChanged(float value) {
  // Compared before the new value is stored below, since afterwards a drop could no longer be told
  // from a heal.
  if (value < _currentHP.Get())
    if (SpriteEntitySpawner* decals = SpriteEntitySpawner::Instance(runtime()))
      decals->SpawnSprite(GetTransform().Position(), true, true, true);
  _currentHP = value;
  engine::SceneObject* bar = HPBar.Get();
  if (!bar) return;
  // The bar is hidden at full health and comes back with the first change away from it.
  if (value == MaxHP)
    bar->SetActive(false);
  else if (!bar->ActiveSelf())
    bar->SetActive(true);
  EnemyVisuals::Of(runtime()).UpdateBar(*bar, _currentHP.Get(), MaxHP);
}

// Nothing in here refuses a second call, which would report the death again and start another
// removal; SetHP's state test is what prevents that.
void EnemyBase::Die() {
  if (!ServerOnly("void EnemyBase::Die()")) return;
  // Entering DEAD skips an agent whose maximum speed is already 0, so the move flag is cleared
  // here in every case.
  if (engine::PathAgent* agent = _ai.Get()) agent->SetCanMove(false);
  // A change still pending would bring the dead enemy back to aim or walk.
  _stateHandle.Stop();
  SetState(State::DEAD);
  if (MatchManager* match = MatchManager::Instance(runtime())) {
    match->EnemyDied(this);
    if (enemyType == EnemyType::EXPLODER_BOSS) {
      match->RpcPlaySound(Audio::SoundsetCategory::ENEMY_VOICES, "enemy_exploder_boss_death",
                          GetTransform().Position(), -1);
      match->RpcPlaySfxSoundAtListener(Audio::SoundsetCategory::EXPLOSIONS, "explosion_enemy_exploder_boss");
    } else {
      match->RpcPlaySfxSoundAtListener(Audio::SoundsetCategory::EXPLOSIONS, "explosion_enemy");
    }
  }
  runtime().StartRoutine(DestroyAfter(0.1f), engine::Segment::Update, &Owner());
}

engine::Routine EnemyBase::DestroyAfter(float duration) {
  // With frames of 0.04 s, a duration of 0.1 runs 0.06, 0.02, -0.02 and ends after three waits.
  // Zero or less removes the enemy without waiting.
  while (duration > 0) {
    duration -= static_cast<float>(runtime().Routines().DeltaTime(engine::Segment::Update));
    co_await engine::NextFrame();
  }
  // Looked up after the wait, so the removal follows the session as it is now: through the server
  // while one is active, else locally.
  engine::NetworkSession* session = engine::NetworkSession::Find(runtime());
  if (session && session->IsServerActive())
    session->Server().Destroy(&Owner());
  else
    runtime().Destroy(&Owner());
}

}  // namespace tamo
