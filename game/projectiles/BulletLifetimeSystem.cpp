/*
 * Takes the scaled frame time off bullet lifetimes in a parallel pass; Install makes sure a world
 * runs only one such pass.
 */
#include "game/projectiles/BulletLifetimeSystem.h"

#include "engine/core/Runtime.h"
#include "engine/ecs/World.h"
#include "game/match/MatchManager.h"
#include "game/projectiles/ECS_Bullet_Data.h"
#include "game/projectiles/LifeTime.h"

namespace tamo {

void BulletLifetimeSystem::Install(engine::Runtime& runtime) {
  engine::SystemGroup& systems = runtime.Ecs().Systems();
  if (!systems.Find<BulletLifetimeSystem>()) systems.Add<BulletLifetimeSystem>(runtime);
}

void BulletLifetimeSystem::OnUpdate(engine::World& world, float dt) {
  // Read once, on the main thread, before the workers start.
  const float aging = dt * MatchManager::GameSpeed(_runtime);
  // Each call writes only its own entity's LifeTime, and aging is captured by copy, so the workers
  // need no lock.
  world.ParallelEach<const ECS_Bullet_Data, LifeTime>(
      [aging](engine::Entity, const ECS_Bullet_Data& bullet, LifeTime& life) {
        // With dt 0.02 and game speed 0.5, 0.01 comes off; nothing here stops the value falling
        // below zero.
        life.Value -= aging;
        if (bullet.collided) life.Value = 0;
      });
}

}  // namespace tamo
