/*
 * Checks one pass of the bullet lifetime system over enough entities to be split among workers.
 * Bullets get both a record and a lifetime, two more entities get just one of the two, and two
 * updates at different game speeds show who ages and by how much.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Runtime.h"
#include "engine/ecs/World.h"
#include "game/match/MatchManagerState.h"
#include "game/projectiles/BulletLifetimeSystem.h"
#include "game/projectiles/ECS_Bullet_Data.h"
#include "game/projectiles/LifeTime.h"

namespace tamo {
namespace {

// Enough bullets for the pass to split into several worker tasks.
constexpr int kBullets = 3 * static_cast<int>(engine::World::kParallelGrain) + 17;

TEST(BulletLifetimeSystem, AgesOnlyBulletEntitiesAtTheGameSpeed) {
  engine::Runtime runtime;
  engine::World& world = runtime.Ecs();
  BulletLifetimeSystem::Install(runtime);
  // Installing twice must leave one system, or each update would age the bullets twice.
  BulletLifetimeSystem::Install(runtime);
  ASSERT_EQ(world.Systems().Count(), 1u);

  std::vector<engine::Entity> bullets;
  for (int i = 0; i < kBullets; ++i) {
    const engine::Entity entity = world.CreateEntity();
    // The bullets at index 7, 1007 and so on carry the record's flag, which takes their lifetime
    // to 0 instead of ageing it.
    world.Add<ECS_Bullet_Data>(entity, 50.0f, 10.0f, engine::Quaternion::Identity(), i % 1000 == 7, entity);
    world.Add<LifeTime>(entity, 3.0f, false);
    bullets.push_back(entity);
  }
  // A lifetime that is not a bullet's, and a bullet record without a lifetime.
  const engine::Entity other = world.CreateEntity();
  world.Add<LifeTime>(other, 3.0f, false);
  const engine::Entity recordOnly = world.CreateEntity();
  world.Add<ECS_Bullet_Data>(recordOnly);

  runtime.GetServices().Get<MatchState>().gameSpeed = 0.5f;
  world.Systems().Update(1.0f);
  // At speed 0 time stands still: 3 - 1.0 * 0.5 = 2.5 from the first update must survive this one.
  runtime.GetServices().Get<MatchState>().gameSpeed = 0.0f;
  world.Systems().Update(1.0f);

  for (int i = 0; i < kBullets; ++i) {
    const float expected = i % 1000 == 7 ? 0.0f : 2.5f;
    ASSERT_FLOAT_EQ(world.Get<LifeTime>(bullets[static_cast<size_t>(i)])->Value, expected) << i;
  }
  EXPECT_FLOAT_EQ(world.Get<LifeTime>(other)->Value, 3.0f);
  EXPECT_FALSE(world.Has<LifeTime>(recordOnly));
}

}  // namespace
}  // namespace tamo
