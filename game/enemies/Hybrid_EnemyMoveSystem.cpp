/*
 * Runs the living swarm each frame: one query applies burning, stops the agents of enemies without
 * health, keeps the others at their current walking speed and gathers them in _living. Deaths by
 * burning wait in _commands until that query is over. Once a second of game time Chase then gives
 * every gathered enemy a destination and lets it strike. Chase relies on the match check at the
 * top of OnUpdate and on the list gathered in the same frame.
 */
#include "engine/core/Runtime.h"
#include "engine/ecs/World.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/enemies/EnemyPosition.h"
#include "game/enemies/Health.h"
#include "game/enemies/Hybrid_DestroyMe.h"
#include "game/enemies/SwarmComponents.h"
#include "game/enemies/SwarmSystems.h"
#include "game/match/MatchManager.h"
#include "game/player/PlayerController.h"

namespace tamo {

namespace {
constexpr float kSearchRange = 1000;
constexpr float kStrikeReach = 2.5f;
constexpr float kStrikeDamage = 10;
constexpr float kFrozenSpeedFactor = 0.5f;
}  // namespace

void Hybrid_EnemyMoveSystem::OnUpdate(engine::World& world, float dt) {
  MatchManager* match = MatchManager::Instance(_runtime);
  // Chase dereferences the match without a check of its own, so this return must stay ahead of it.
  if (!match || match->matchResult.Get() != MatchManager::MatchResult::NONE || match->activePlayers.empty() ||
      !PlayerController::Instance(_runtime))
    return;
  const float gameSpeed = MatchManager::GameSpeed(_runtime);
  const float gameDt = dt * gameSpeed;

  // The speed step runs inside the query: it changes no entity's components but Health,
  // and a death by burning waits in the command buffer.
  _living.clear();
  world.Each<const SwarmEnemyOf, const Hybrid_EnemyData, Health, SwarmAilments>(
      [&](engine::Entity entity, const SwarmEnemyOf& link, const Hybrid_EnemyData& data, Health& health,
          SwarmAilments& ailments) {
        Hybrid_DestroyMe* enemy = link.enemy.Get();
        if (!enemy) return;
        Burn(entity, health, ailments, gameDt);
        if (health.Value <= 0) {
          if (engine::NavMeshAgent* agent = enemy->myAgent.Get()) agent->SetEnabled(false);
          return;
        }
        const float speed = data.MoveSpeed * gameSpeed * (ailments.Frozen ? kFrozenSpeedFactor : 1.f);
        // The replicated speed is assigned only when it differs. With MoveSpeed 2 and game speed
        // 1, freezing changes it once from 2 to 1.
        if (speed != enemy->NavMeshSpeed.Get()) enemy->SetSpeed(speed);
        _living.push_back({link.enemy, entity});
      });
  _commands.Playback(world);

  // Interval starts at 1, so the first update already chases. The reset drops the excess: 1.02
  // becomes 0, not 0.02.
  Interval += gameDt;
  if (Interval < 1) return;
  Interval = 0;
  // The dying neither turn nor strike.
  for (const Gathered& gathered : _living) Chase(world, gathered);
}

// Burning takes its damage once a second of game time; burning to death is a death
// like a bullet's, without a kill for anyone.
void Hybrid_EnemyMoveSystem::Burn(engine::Entity entity, Health& health, SwarmAilments& ailments,
                                  float gameDt) {
  // The health test keeps an enemy that is already dying from getting a second DeadData here.
  if (!ailments.OnFire || health.Value <= 0) return;
  ailments.BurnTimer -= gameDt;
  if (ailments.BurnTimer > 0) return;
  // The timer is set, not added to, so a long frame still costs one portion of damage. With health
  // 25 and BurnDamage 10, the portions leave 15, 5 and -5, and the third one kills.
  ailments.BurnTimer = 1;
  health.Value -= ailments.BurnDamage;
  if (health.Value <= 0) _commands.Add(entity, DeadData{});
}

void Hybrid_EnemyMoveSystem::Chase(engine::World& world, const Gathered& gathered) {
  Hybrid_DestroyMe* enemy = gathered.enemy.Get();
  if (!enemy || !world.IsAlive(gathered.entity)) return;
  engine::NavMeshAgent* agent = enemy->myAgent.Get();
  const engine::Vector3 position = agent ? agent->NextPosition() : enemy->GetTransform().Position();
  if (EnemyPosition* stored = world.Get<EnemyPosition>(gathered.entity)) stored->Value = position;

  MatchManager& match = *MatchManager::Instance(_runtime);
  // A player at 1000 or farther is not chosen; TargetP and _lastPlayer then keep their earlier
  // values.
  float best = kSearchRange;
  for (size_t i = 0; i < match.activePlayers.size(); ++i) {
    PlayerController* player = match.activePlayers[i].Get();
    if (!player) continue;
    const float distance = engine::Vector3::Distance(position, player->GetTransform().Position());
    if (distance < best) {
      best = distance;
      enemy->TargetP = static_cast<int>(i);
      _lastPlayer = match.activePlayers[i];
    }
  }
  if (PlayerController* chased = _lastPlayer.Get()) {
    const engine::Vector3 target = chased->GetTransform().Position();
    if (enemy->NavMeshTarget.Get() != target) enemy->SetTarget(target);
  }
  // A best below 2.5 means the loop above has just set TargetP, so the index fits activePlayers.
  if (best >= kStrikeReach || enemy->TargetP < 0) return;
  enemy->Attack();
  PlayerController* struck = match.activePlayers[static_cast<size_t>(enemy->TargetP)].Get();
  if (struck) struck->CmdTakeDamage(kStrikeDamage);
}

}  // namespace tamo
