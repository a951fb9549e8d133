/*
 * Ties a spawn point to the swarm: waking installs the swarm systems and marks the point's entity
 * with SpawnPointOf, by which the spawn system finds it. On the server, its destruction takes the
 * enemies it released along.
 */
#include "game/enemies/Hybrid_EnemySpawnPoint.h"

#include "engine/core/Runtime.h"
#include "engine/ecs/EntityLink.h"
#include "engine/ecs/World.h"
#include "engine/net/NetworkSession.h"
#include "engine/scene/SceneObject.h"
#include "game/enemies/Hybrid_DestroyMe.h"
#include "game/enemies/SwarmComponents.h"
#include "game/enemies/SwarmSystems.h"

namespace tamo {

void Hybrid_EnemySpawnPoint::Awake() {
  InstallSwarmSystems(runtime());
  BindEntity();
}

// The link may wake after this behaviour; by Start it has.
void Hybrid_EnemySpawnPoint::Start() { BindEntity(); }

void Hybrid_EnemySpawnPoint::OnDestroy() {
  engine::NetworkSession* session = engine::NetworkSession::Find(runtime());
  if (!session || !session->IsServerActive()) return;
  for (Hybrid_DestroyMe* enemy : runtime().FindObjectsOfType<Hybrid_DestroyMe>())
    if (enemy->spawnPoint.Get() == this) enemy->KillMeNow();
}

void Hybrid_EnemySpawnPoint::BindEntity() {
  engine::World& world = runtime().Ecs();
  // Awake and Start both come here: an entity not yet alive is left for the later call, and one
  // already marked is not marked twice.
  const engine::Entity entity = engine::EntityLink::EntityOf(Owner());
  if (world.IsAlive(entity) && !world.Has<SpawnPointOf>(entity))
    world.Add<SpawnPointOf>(entity, engine::Ref<Hybrid_EnemySpawnPoint>(this));
}

}  // namespace tamo
