/*
 * Turns each DeadData mark into one PlayDeath call. The query only collects the enemies and queues
 * the removal of their marks, so the deaths are played after the query has ended.
 */
#include "engine/animation/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/ecs/World.h"
#include "game/enemies/Health.h"
#include "game/enemies/Hybrid_DestroyMe.h"
#include "game/enemies/SwarmComponents.h"
#include "game/enemies/SwarmSystems.h"
#include "game/match/MatchManager.h"

namespace tamo {

Hybrid_Enemy_DeadSystem::Hybrid_Enemy_DeadSystem(engine::Runtime& runtime)
    : _runtime(runtime), _deadTrigger(engine::Animator::StringToHash("Dead")) {}

void Hybrid_Enemy_DeadSystem::OnUpdate(engine::World& world, float) {
  if (!MatchManager::Instance(_runtime)) return;
  _dying.clear();
  world.Each<const SwarmEnemyOf, const Hybrid_EnemyData, const DeadData>(
      [this](engine::Entity entity, const SwarmEnemyOf& link, const Hybrid_EnemyData&, const DeadData&) {
        _dying.push_back(link.enemy);
        _commands.Remove<DeadData>(entity);
      });
  // The marks go before the deaths are played, so the next update does not find them and start the
  // same death again.
  _commands.Playback(world);
  for (const engine::Ref<Hybrid_DestroyMe>& enemy : _dying)
    if (Hybrid_DestroyMe* alive = enemy.Get()) alive->PlayDeath(_deadTrigger);
}

}  // namespace tamo
