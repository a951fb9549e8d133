/*
 * Puts swarm enemies and spawn points into the host's world for a test and reads them back.
 * Everything is made inside host->Do and handed out as a reference to the host's own component.
 * Swarm can then list the enemies of any device, while health and game speed are read and set on
 * the host.
 */
#pragma once

// Swarm enemies from the shipped template and spawn points made in code, on the enemy
// tests' host (and clients).

#include <gtest/gtest.h>

#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/net/NetworkAnimator.h"
#include "game/enemies/Hybrid_DestroyMe.h"
#include "game/enemies/Hybrid_EnemySpawnPoint.h"
#include "game/enemies/SwarmComponents.h"
#include "game/enemies/SwarmSystems.h"
#include "game/match/MatchManagerState.h"
#include "tests/game/enemies/EnemyTestSupport.h"

namespace tamo::enemytest {

inline constexpr const char* kSwarmTemplate = "templates/Enemy_Swarm";

class SwarmSession : public EnemySession {
 public:
  using EnemySession::EnemySession;

  // A swarm enemy of the shipped template placed by the server, as a room scene would.
  Hybrid_DestroyMe& PlaceSwarmEnemy(Vector3 at) {
    Hybrid_DestroyMe* enemy = nullptr;
    host->Do([&] {
      SceneObject* object = host->Server().InstantiateTemplate(kSwarmTemplate, at);
      ASSERT_NE(object, nullptr) << Logs();
      enemy = object->GetComponent<Hybrid_DestroyMe>();
      host->Server().Spawn(object);
    });
    return *enemy;
  }

  Hybrid_EnemySpawnPoint& SpawnPoint(Vector3 at, float spawnTime, int maxEnemies) {
    Hybrid_EnemySpawnPoint* point = nullptr;
    host->Do([&] {
      // The object is built directly in the host's runtime and is not passed to Server().Spawn,
      // unlike the enemy above.
      SceneObject* object = host->runtime.CreateObject("SpawnPoint");
      object->GetTransform().SetPosition(at);
      object->AddComponent<engine::EntityLink>();
      point = object->AddComponent<Hybrid_EnemySpawnPoint>();
      point->Enemy = engine::AssetRef{kSwarmTemplate};
      point->SpawnTime = spawnTime;
      point->MaxEnemies = maxEnemies;
    });
    return *point;
  }

  static std::vector<Hybrid_DestroyMe*> Swarm(EnemyDevice& device) {
    return device.runtime.FindObjectsOfType<Hybrid_DestroyMe>();
  }
  // Without a device this lists the host's enemies; pass a client to see its copies.
  std::vector<Hybrid_DestroyMe*> Swarm() { return Swarm(*host); }

  // The entity is looked up in the host's ECS, so the enemy must be one of the host's.
  Health* HealthOf(const Hybrid_DestroyMe& enemy) { return host->runtime.Ecs().Get<Health>(enemy.Entity()); }
  void SetGameSpeed(float speed) { host->runtime.GetServices().Get<MatchState>().gameSpeed = speed; }
};

}  // namespace tamo::enemytest
