#pragma once

#include "engine/content/AssetRef.h"
#include "engine/scene/Component.h"

namespace tamo {

// A place in a room that releases swarm enemies (its object also has an EntityLink, so
// the spawn system finds it by query). The spawn system counts the enemies released
// here; each one counts itself off when its object is destroyed.
class Hybrid_EnemySpawnPoint : public engine::Behaviour {
 public:
  // The swarm enemy template released here.
  engine::AssetRef Enemy;
  // Seconds of game time between two releases.
  float SpawnTime = 2;
  // Most enemies from this point alive at once.
  int MaxEnemies = 10;
  // Enemies from this point alive now.
  int EnemyCount = 0;

  void Awake() override;
  void Start() override;
  // Its room has gone (unloaded once the players moved on): the swarm it released, which
  // would chase on without a room, goes with it on every device.
  void OnDestroy() override;

 private:
  void BindEntity();
};

}  // namespace tamo
