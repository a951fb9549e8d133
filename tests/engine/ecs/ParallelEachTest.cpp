/*
 * Checks that parallel passes over components give the same results as sequential ones.
 * AgeLifetimes is the pass under test: workers age the lifetimes and record destroys, which are
 * played back once the pass is over. One test compares it with computed values, another with a
 * sequential pass in a second world, and the last covers a pass over two component types.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/ecs/CommandBuffer.h"
#include "engine/ecs/World.h"
#include "tests/engine/ecs/EcsTestSupport.h"

namespace tamo::engine {
namespace {

struct Lifetime {
  float remaining = 0;
};
struct Speed {
  float value = 0;
};
struct Distance {
  float value = 0;
};

// Repeats every 50 entities with values from 0 to 0.49, so the expected result for a bullet can be
// worked out from its index alone.
float InitialLifetime(std::uint32_t i) { return float(i % 50) * 0.01f; }

// The game's bullet pass: age every lifetime, destroy the expired afterwards.
void AgeLifetimes(World& world, float dt, size_t grain) {
  // Entities are destroyed only after the pass, because removing them while it runs would change
  // the pool being walked. The lambda writes to the buffer it is handed, not to expired directly.
  CommandBuffer expired;
  world.ParallelEach<Lifetime>(
      expired,
      [dt](Entity e, Lifetime& life, CommandBuffer& commands) {
        life.remaining -= dt;
        if (life.remaining <= 0) commands.Destroy(e);
      },
      grain);
  expired.Playback(world);
}

// Bullets; every seventh loses its lifetime and gets it back, so that the dense order
// of the pool is not creation order.
std::vector<Entity> SpawnBullets(World& world, std::uint32_t count = 100000) {
  std::vector<Entity> bullets;
  for (std::uint32_t i = 0; i < count; ++i) {
    Entity e = world.CreateEntity();
    world.Add<Lifetime>(e, InitialLifetime(i));
    bullets.push_back(e);
  }
  for (std::uint32_t i = 0; i < bullets.size(); i += 7) world.Remove<Lifetime>(bullets[i]);
  // Restores the same value, so InitialLifetime(i) still holds for each bullet after the
  // reordering.
  for (std::uint32_t i = 0; i < bullets.size(); i += 7) world.Add<Lifetime>(bullets[i], InitialLifetime(i));
  return bullets;
}

TEST(ParallelEachTest, LifetimePassAgesSurvivorsExactlyAndDestroysTheExpired) {
  const float dt = 0.125f;
  World world;
  std::vector<Entity> bullets = SpawnBullets(world);
  AgeLifetimes(world, dt, 256);

  size_t survivors = 0;
  for (std::uint32_t i = 0; i < bullets.size(); ++i) {
    // The same float subtraction as in the pass, which is why the survivors can be compared for
    // exact equality.
    const float expected = InitialLifetime(i) - dt;
    if (expected <= 0) {
      ASSERT_FALSE(world.IsAlive(bullets[i])) << i;
    } else {
      ASSERT_TRUE(world.IsAlive(bullets[i])) << i;
      ASSERT_EQ(Read<Lifetime>(world, bullets[i]).remaining, expected) << i;
      ++survivors;
    }
  }
  // With dt at 0.125, remainders 13 to 49 survive (0.13 and up), which is 37 of every 50, or 74000
  // bullets.
  EXPECT_EQ(survivors, 100000u * 37 / 50);
  EXPECT_EQ(world.EntityCount(), survivors);
  EXPECT_EQ(world.Count<Lifetime>(), survivors);
}

// The commands come out in dense order whatever the scheduling, so the world after the
// pass (down to which slots later entities reuse) matches a single-threaded pass.
TEST(ParallelEachTest, LifetimePassMatchesASequentialPass) {
  const float dt = 0.2f;
  // The grains run from many small pieces to one larger than the 20000 bullets, so the result must
  // not depend on how the work is split.
  for (size_t grain : {size_t{64}, World::kParallelGrain, size_t{1} << 20}) {
    SCOPED_TRACE(grain);
    World sequential;
    SpawnBullets(sequential, 20000);
    CommandBuffer expired;
    sequential.Each<Lifetime>([&](Entity e, Lifetime& life) {
      life.remaining -= dt;
      if (life.remaining <= 0) expired.Destroy(e);
    });
    expired.Playback(sequential);

    World parallel;
    SpawnBullets(parallel, 20000);
    AgeLifetimes(parallel, dt, grain);
    ASSERT_EQ(parallel.EntityCount(), sequential.EntityCount());
    // At least 8000 bullets expire, so these creations can draw on freed slots. Equal entities at
    // each step show that both worlds freed them in the same order.
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(parallel.CreateEntity(), sequential.CreateEntity()) << i;
  }
}

TEST(ParallelEachTest, MultiTypePassTouchesOnlyEntitiesWithEveryType) {
  World world;
  std::vector<Entity> entities;
  for (int i = 0; i < 50000; ++i) {
    Entity e = world.CreateEntity();
    world.Add<Distance>(e);
    // Every fourth entity has no Speed and must keep a Distance of 0.
    if (i % 4 != 0) world.Add<Speed>(e, float(i % 10));
    entities.push_back(e);
  }
  for (int pass = 0; pass < 3; ++pass)
    world.ParallelEach<const Speed, Distance>([](Entity, const Speed& s, Distance& d) { d.value += s.value; });
  for (int i = 0; i < 50000; ++i)
    ASSERT_EQ(Read<Distance>(world, entities[i]).value, i % 4 != 0 ? 3.0f * float(i % 10) : 0.0f) << i;
  EXPECT_FALSE(world.IsIterating());
}

}  // namespace
}  // namespace tamo::engine
