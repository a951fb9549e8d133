#pragma once

#include "engine/core/Object.h"

namespace tamo {

class Hybrid_DestroyMe;
class Hybrid_EnemySpawnPoint;

// A swarm enemy's walking speed at game speed 1.
struct Hybrid_EnemyData {
  float MoveSpeed = 0;
};

// Selects a swarm enemy's entity for the swarm systems and leads back to its behaviour.
struct SwarmEnemyOf {
  engine::Ref<Hybrid_DestroyMe> enemy;
};

// Selects a spawn point's entity for the spawn system.
struct SpawnPointOf {
  engine::Ref<Hybrid_EnemySpawnPoint> point;
};

// What a player's bullet left on a swarm enemy besides damage: burning takes BurnDamage
// every second of game time; a frozen enemy walks at half speed.
struct SwarmAilments {
  float BurnDamage = 0;
  float BurnTimer = 1;
  bool OnFire = false;
  bool Frozen = false;
};

}  // namespace tamo
