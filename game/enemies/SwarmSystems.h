#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/ecs/CommandBuffer.h"
#include "engine/ecs/Entity.h"
#include "engine/ecs/System.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo {

class Hybrid_DestroyMe;
class Hybrid_EnemySpawnPoint;
class PlayerController;
struct Health;
struct SwarmAilments;

// Releases swarm enemies from the spawn points, on the server while it has a local
// player: at most one per point and frame, every SpawnTime seconds of game time, while
// the point has fewer than MaxEnemies alive.
class Hybrid_Enemy_SpawnSystem : public engine::System {
 public:
  explicit Hybrid_Enemy_SpawnSystem(engine::Runtime& runtime) : _runtime(runtime) {}
  void OnUpdate(engine::World& world, float dt) override;

  // One per spawn point, in query order.
  std::vector<float> timers;
  // Kept from the first design of the swarm; nothing reads them.
  int maxEnemies = 50;
  int enemyCount = 0;

 private:
  void Release(Hybrid_EnemySpawnPoint& point);

  engine::Runtime& _runtime;
  engine::CommandBuffer _commands;
  std::vector<engine::Ref<Hybrid_EnemySpawnPoint>> _points;
};

// Keeps the swarm's walking speed at MoveSpeed × game speed, and once a second of game
// time sends each enemy after the nearest active player and lets it strike that player
// within reach. Runs on the server during a match that has not ended.
class Hybrid_EnemyMoveSystem : public engine::System {
 public:
  explicit Hybrid_EnemyMoveSystem(engine::Runtime& runtime) : _runtime(runtime) {}
  void OnUpdate(engine::World& world, float dt) override;

  float Interval = 1;

 private:
  struct Gathered {
    engine::Ref<Hybrid_DestroyMe> enemy;
    engine::Entity entity;
  };
  void Burn(engine::Entity entity, Health& health, SwarmAilments& ailments, float gameDt);
  void Chase(engine::World& world, const Gathered& gathered);

  engine::Runtime& _runtime;
  engine::CommandBuffer _commands;
  std::vector<Gathered> _living;
  // The player chosen last, across enemies and frames.
  engine::Ref<PlayerController> _lastPlayer;
};

// Plays the death of each killed swarm enemy (its entity has DeadData) and removes the
// enemy a second later.
class Hybrid_Enemy_DeadSystem : public engine::System {
 public:
  explicit Hybrid_Enemy_DeadSystem(engine::Runtime& runtime);
  void OnUpdate(engine::World& world, float dt) override;

 private:
  engine::Runtime& _runtime;
  engine::CommandBuffer _commands;
  std::vector<engine::Ref<Hybrid_DestroyMe>> _dying;
  int _deadTrigger;
};

// Adds the three swarm systems to the runtime's world unless they are there already.
void InstallSwarmSystems(engine::Runtime& runtime);

}  // namespace tamo
