/*
 * Releases swarm enemies on the server and installs the swarm's systems. Each update gathers the
 * spawn points, advances one timer per point and calls Release for those that are due and below
 * their limit. Release clones the template, links the clone to its point and queues its
 * components, which are added when the loop over the points is done.
 */
#include "engine/core/Runtime.h"
#include "engine/ecs/EntityLink.h"
#include "engine/ecs/World.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/core/Debug.h"
#include "game/enemies/EnemyPosition.h"
#include "game/enemies/Health.h"
#include "game/enemies/Hybrid_DestroyMe.h"
#include "game/enemies/Hybrid_EnemySpawnPoint.h"
#include "game/enemies/SwarmComponents.h"
#include "game/enemies/SwarmSystems.h"
#include "game/match/MatchManager.h"
#include "game/player/PlayerController.h"

namespace tamo {

namespace {
constexpr float kSwarmMoveSpeed = 2;
constexpr float kSwarmHealth = 100;
}  // namespace

void Hybrid_Enemy_SpawnSystem::OnUpdate(engine::World& world, float dt) {
  engine::NetworkSession* session = engine::NetworkSession::Find(_runtime);
  if (!session || !session->IsServerActive()) return;
  if (!MatchManager::Instance(_runtime) || !PlayerController::Instance(_runtime)) return;
  const float g = dt * MatchManager::GameSpeed(_runtime);

  _points.clear();
  world.Each<const SpawnPointOf>(
      [this](engine::Entity, const SpawnPointOf& link) { _points.push_back(link.point); });
  // The list grows but does not shrink; a new timer starts at 0, so its point first waits a full
  // SpawnTime.
  if (timers.size() < _points.size()) timers.resize(_points.size(), 0.f);

  for (size_t i = 0; i < _points.size(); ++i) {
    Hybrid_EnemySpawnPoint* point = _points[i].Get();
    if (!point) continue;
    timers[i] += g;
    // At the limit the timer keeps running. With SpawnTime 2 and MaxEnemies 10, a point that has
    // been full for 5 seconds releases again on the first update that finds EnemyCount at 9.
    if (timers[i] < point->SpawnTime || point->EnemyCount >= point->MaxEnemies) continue;
    timers[i] = 0;
    Release(*point);
  }
  _commands.Playback(world);
}

void Hybrid_Enemy_SpawnSystem::Release(Hybrid_EnemySpawnPoint& point) {
  engine::NetworkServer& server = engine::NetworkSession::Of(_runtime).Server();
  const engine::Vector3 position = point.GetTransform().Position();
  engine::SceneObject* clone =
      server.InstantiateTemplate(point.Enemy.address, position, engine::Quaternion::Identity());
  if (!clone) return;  // logged by the server; tried again after SpawnTime
  Hybrid_DestroyMe* enemy = clone->GetComponent<Hybrid_DestroyMe>();
  const engine::Entity entity = engine::EntityLink::EntityOf(*clone);
  // Without the behaviour or a live entity the swarm systems could not run the clone, so it is
  // destroyed before it is counted or spawned.
  if (!enemy || !_runtime.Ecs().IsAlive(entity)) {
    Debug::LogError(_runtime, "Swarm enemy template '" + point.Enemy.address +
                                  "' needs a Hybrid_DestroyMe and an EntityLink; spawn point '" +
                                  point.Owner().Name() + "' releases nothing");
    _runtime.Destroy(clone);
    return;
  }
  enemy->spawnPoint = engine::Ref<Hybrid_EnemySpawnPoint>(&point);
  // These wait for the playback at the end of OnUpdate, so Spawn below runs before the entity has
  // them.
  _commands.Add(entity, Hybrid_EnemyData{kSwarmMoveSpeed});
  _commands.Add(entity, Health{kSwarmHealth, kSwarmHealth});
  _commands.Add(entity, EnemyPosition{clone->GetTransform().Position()});
  _commands.Add(entity, SwarmAilments{});
  ++point.EnemyCount;
  server.Spawn(clone);
}

// Every spawn point calls this when it wakes; the Find before each Add keeps a system from being
// added twice.
void InstallSwarmSystems(engine::Runtime& runtime) {
  engine::SystemGroup& systems = runtime.Ecs().Systems();
  if (!systems.Find<Hybrid_Enemy_SpawnSystem>()) systems.Add<Hybrid_Enemy_SpawnSystem>(runtime);
  if (!systems.Find<Hybrid_EnemyMoveSystem>()) systems.Add<Hybrid_EnemyMoveSystem>(runtime);
  if (!systems.Find<Hybrid_Enemy_DeadSystem>()) systems.Add<Hybrid_Enemy_DeadSystem>(runtime);
}

}  // namespace tamo
