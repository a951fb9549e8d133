/*
 * Pins down the rules World keeps for entities and components. A handle is an index plus a
 * generation, components are added, replaced and removed per entity, and Each visits the entities
 * that hold all the requested types. The death tests cover changes made during a pass or on a dead
 * entity: a debug build stops in an assert, while a release build carries on with the stored data
 * unchanged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/ecs/CommandBuffer.h"
#include "engine/ecs/World.h"
#include "tests/engine/ecs/EcsTestSupport.h"

namespace tamo::engine {
namespace {

struct Position {
  float x = 0;
  float y = 0;
};
struct Velocity {
  float dx = 0;
  float dy = 0;
};
struct Name {
  std::string text;
};

TEST(EntityTest, DestroyedIdsStayDeadWhenTheSlotIsReused) {
  World world;
  Entity first = world.CreateEntity();
  world.Add<Position>(first, 1.0f, 2.0f);
  ASSERT_TRUE(world.DestroyEntity(first));
  EXPECT_FALSE(world.IsAlive(first));
  // A second destroy reports false, so one entity cannot give up its slot twice.
  EXPECT_FALSE(world.DestroyEntity(first));

  Entity second = world.CreateEntity();
  world.Add<Position>(second, 3.0f, 4.0f);
  // Both handles name the same slot, so the generation alone keeps the old one from reaching the
  // new entity's Position.
  EXPECT_EQ(second.index, first.index);
  EXPECT_NE(second.generation, first.generation);
  EXPECT_NE(second, first);
  EXPECT_TRUE(world.IsAlive(second));
  EXPECT_FALSE(world.IsAlive(first));
  EXPECT_EQ(world.Get<Position>(first), nullptr);
  EXPECT_FALSE(world.Has<Position>(first));
  EXPECT_FALSE(world.Remove<Position>(first));
  EXPECT_EQ(Read<Position>(world, second).x, 3.0f);
  EXPECT_EQ(world.EntityCount(), 1u);
}

TEST(EntityTest, NullAndPackedForms) {
  World world;
  EXPECT_TRUE(Entity{}.IsNull());
  EXPECT_FALSE(world.IsAlive(Entity{}));
  Entity e = world.CreateEntity();
  EXPECT_FALSE(e.IsNull());
  EXPECT_EQ(Entity::FromPacked(e.Packed()), e);
  // The generation takes the upper 32 bits and the index the lower. Every hex digit differs, so
  // swapped or truncated halves would change the packed value.
  Entity wide{0x89abcdefu, 0x01234567u};
  EXPECT_EQ(wide.Packed(), 0x0123456789abcdefull);
  EXPECT_EQ(Entity::FromPacked(wide.Packed()), wide);
  EXPECT_FALSE(world.IsAlive(Entity{e.index + 1, e.generation}));  // never made
}

TEST(WorldTest, SwapRemoveKeepsEveryOtherEntitysData) {
  World world;
  std::vector<Entity> entities;
  for (int i = 0; i < 6; ++i) {
    entities.push_back(world.CreateEntity());
    // The text carries the creation number, so a component that ends up with the wrong entity
    // after a swap is noticed.
    world.Add<Name>(entities.back(), "n" + std::to_string(i));
  }
  // Middle, last and first: each takes a different path through the swap.
  for (int removed : {2, 5, 0}) ASSERT_TRUE(world.Remove<Name>(entities[removed]));
  EXPECT_FALSE(world.Remove<Name>(entities[2]));
  EXPECT_EQ(world.Count<Name>(), 3u);
  for (int i : {1, 3, 4}) {
    EXPECT_EQ(Read<Name>(world, entities[i]).text, "n" + std::to_string(i));
  }
  // Losing a component does not end the entity: it stays alive with nothing attached.
  for (int i : {0, 2, 5}) {
    EXPECT_FALSE(world.Has<Name>(entities[i]));
    EXPECT_TRUE(world.IsAlive(entities[i]));
  }
}

TEST(WorldTest, AddReplacesAndDestroyRemovesEveryComponent) {
  World world;
  Entity a = world.CreateEntity();
  Entity b = world.CreateEntity();
  world.Add<Position>(a, 1.0f, 1.0f);
  // Adding a type the entity already holds overwrites the value in place of storing a second one,
  // so the count stays at 1.
  Position& replaced = world.Add<Position>(a, 5.0f, 6.0f);
  EXPECT_EQ(replaced.x, 5.0f);
  EXPECT_EQ(world.Count<Position>(), 1u);
  world.Add<Velocity>(a);
  world.Add<Position>(b, 2.0f, 2.0f);

  ASSERT_TRUE(world.DestroyEntity(a));
  EXPECT_EQ(world.Count<Position>(), 1u);
  EXPECT_EQ(world.Count<Velocity>(), 0u);
  EXPECT_EQ(Read<Position>(world, b).x, 2.0f);
  EXPECT_EQ(world.EntityCount(), 1u);
  EXPECT_EQ(world.Count<Name>(), 0u);  // a type never added
}

TEST(WorldTest, EachVisitsExactlyTheEntitiesWithEveryType) {
  World world;
  std::vector<Entity> both;
  // Multiples of 2 get a Position and multiples of 3 a Velocity, so 0, 6, 12 and 18 hold both. The
  // number i is stored in p.x and v.dy to let the callback compare them.
  for (int i = 0; i < 20; ++i) {
    Entity e = world.CreateEntity();
    if (i % 2 == 0) world.Add<Position>(e, float(i), 0.0f);
    if (i % 3 == 0) world.Add<Velocity>(e, 1.0f, float(i));
    if (i % 6 == 0) both.push_back(e);
  }
  std::vector<Entity> visited;
  world.Each<Position, const Velocity>([&](Entity e, Position& p, const Velocity& v) {
    EXPECT_EQ(p.x, v.dy);  // the two references belong to the same entity
    p.y = 7;
    visited.push_back(e);
  });
  // The order of visits is not part of the contract tested here, so it is sorted away. A skipped
  // or repeated entity still makes the two lists differ.
  std::sort(visited.begin(), visited.end(), [](Entity l, Entity r) { return l.index < r.index; });
  EXPECT_EQ(visited, both);
  for (Entity e : both) EXPECT_EQ(Read<Position>(world, e).y, 7.0f);

  int calls = 0;
  world.Each<Position, Name>([&](Entity, Position&, Name&) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST(WorldTest, ReadsAndNestedPassesAreAllowedDuringEach) {
  World world;
  for (int i = 0; i < 4; ++i) world.Add<Position>(world.CreateEntity(), float(i), 0.0f);
  float sum = 0;
  world.Each<Position>([&](Entity e, Position& p) {
    world.Each<const Position>([&](Entity, const Position& q) { sum += q.x; });
    p.y = world.Has<Velocity>(e) ? 1.0f : 2.0f;
  });
  EXPECT_EQ(sum, 4 * (0 + 1 + 2 + 3));
  // The state must be clear once the outer pass ends, however many inner passes began and ended
  // within it.
  EXPECT_FALSE(world.IsIterating());
  EXPECT_TRUE(world.CreateEntity());  // allowed again once the pass is over
}

// Every structural change inside a pass is a contract violation: an assert in debug
// builds, a refusal that leaves the world as it was in release builds.
TEST(WorldDeathTest, StructuralChangesDuringEachAreRefused) {
  // This style runs the test binary again for each death check instead of only forking, which
  // matters when other threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* name;
    std::function<void(World&, Entity)> change;
  };
  // The add case writes through the returned reference, so a refused Add must still return
  // something writable in release builds. That object must be apart from the stored components,
  // since the checks below expect no Velocity and an unchanged Position.
  const std::vector<Case> cases = {
      {"create", [](World& w, Entity) { EXPECT_TRUE(w.CreateEntity().IsNull()); }},
      {"destroy", [](World& w, Entity e) { EXPECT_FALSE(w.DestroyEntity(e)); }},
      {"add", [](World& w, Entity e) { w.Add<Velocity>(e).dx = 9; }},
      {"replace", [](World& w, Entity e) { w.Add<Position>(e, 9.0f, 9.0f); }},
      {"remove", [](World& w, Entity e) { EXPECT_FALSE(w.Remove<Position>(e)); }},
      {"playback", [](World& w, Entity) {
         CommandBuffer commands;
         commands.Create();
         commands.Playback(w);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World world;
    Entity e = world.CreateEntity();
    world.Add<Position>(e, 1.0f, 1.0f);
    EXPECT_DEBUG_DEATH(world.Each<Position>([&](Entity at, Position&) { c.change(world, at); }),
                       "while iterating a World");
#ifdef NDEBUG
    // With NDEBUG set, the statement above runs in this process, so its effects can be checked
    // here. In a debug build it dies in a child process and this world never sees the change. One
    // entity means one visit and so one refusal.
    EXPECT_EQ(world.RefusedChanges(), 1u);
    EXPECT_EQ(world.EntityCount(), 1u);
    EXPECT_TRUE(world.IsAlive(e));
    EXPECT_EQ(world.Count<Velocity>(), 0u);
    EXPECT_EQ(Read<Position>(world, e).x, 1.0f);
#endif
  }
}

TEST(WorldDeathTest, AddOnADeadEntityIsRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  World world;
  Entity e = world.CreateEntity();
  world.DestroyEntity(e);
  EXPECT_DEBUG_DEATH(world.Add<Position>(e, 1.0f, 1.0f), "not alive");
  // Holds in both kinds of build: the debug death happens in a child process, and the release Add
  // stores nothing.
  EXPECT_EQ(world.Count<Position>(), 0u);
}

}  // namespace
}  // namespace tamo::engine
