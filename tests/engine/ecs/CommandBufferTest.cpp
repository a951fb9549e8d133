/*
 * Checks that a command buffer records entity changes without touching the world and applies them
 * in order on playback. Entities created through a buffer are placeholders until then, and the
 * playback result maps them to real ones. The counts of applied and skipped commands are checked
 * exactly, so each test depends on how many commands it records.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ecs/CommandBuffer.h"
#include "engine/ecs/World.h"
#include "tests/engine/ecs/EcsTestSupport.h"

namespace tamo::engine {
namespace {

struct Health {
  int value = 0;
};
struct Tag {
  std::string text;
};

TEST(CommandBufferTest, CommandsApplyInOrderAndPlaceholdersResolve) {
  World world;
  Entity existing = world.CreateEntity();
  CommandBuffer commands;
  Entity spawned = commands.Create();
  EXPECT_TRUE(CommandBuffer::IsPlaceholder(spawned));
  EXPECT_FALSE(world.IsAlive(spawned));
  commands.Add<Health>(spawned, {1});
  commands.Add<Health>(spawned, {2});  // the later value wins
  commands.Add<Tag>(spawned, {"bullet"});
  commands.Remove<Tag>(spawned);
  commands.Add<Tag>(existing, {"kept"});
  Entity second = commands.Create();
  commands.Add<Health>(second, {3});
  EXPECT_EQ(world.EntityCount(), 1u);  // nothing happens before playback

  PlaybackResult result = commands.Playback(world);
  EXPECT_TRUE(commands.Empty());
  EXPECT_EQ(result.skipped, 0u);
  // Two creates, five adds and one remove. The add that is later overwritten and the Tag that is
  // later removed count too.
  EXPECT_EQ(result.applied, 8u);
  ASSERT_EQ(result.created.size(), 2u);
  Entity made = result.Resolve(spawned);
  EXPECT_EQ(made, result.created[0]);
  ASSERT_TRUE(world.IsAlive(made));
  EXPECT_EQ(Read<Health>(world, made).value, 2);
  EXPECT_FALSE(world.Has<Tag>(made));
  EXPECT_EQ(Read<Tag>(world, existing).text, "kept");
  EXPECT_EQ(Read<Health>(world, result.Resolve(second)).value, 3);
  // A real entity passes through Resolve unchanged, so callers need not know which kind they hold.
  EXPECT_EQ(result.Resolve(existing), existing);
}

TEST(CommandBufferTest, CommandsOnEntitiesThatDiedAreSkipped) {
  World world;
  Entity gone = world.CreateEntity();
  Entity doomed = world.CreateEntity();
  Entity reused = world.CreateEntity();
  CommandBuffer commands;
  commands.Add<Health>(gone, {1});
  commands.Destroy(doomed);
  commands.Add<Health>(doomed, {2});  // dead by an earlier command of the buffer
  commands.Destroy(doomed);
  Entity temp = commands.Create();
  commands.Destroy(temp);
  commands.Add<Health>(temp, {3});
  commands.Destroy(reused);

  world.DestroyEntity(gone);
  world.DestroyEntity(reused);
  Entity successor = world.CreateEntity();  // same slot as `reused`, new generation
  // The test relies on the freed slot being reused at once. Only the generation then keeps the
  // recorded destroy of reused from hitting successor.
  ASSERT_EQ(successor.index, reused.index);

  PlaybackResult result = commands.Playback(world);
  // Skipped are the add on gone, the add and second destroy on doomed, the add on temp and the
  // destroy of reused. Applied are the first destroy of doomed and the create and destroy of temp.
  EXPECT_EQ(result.skipped, 5u);
  EXPECT_EQ(result.applied, 3u);
  EXPECT_TRUE(world.IsAlive(successor));
  EXPECT_FALSE(world.IsAlive(doomed));
  EXPECT_EQ(world.Count<Health>(), 0u);
  EXPECT_EQ(world.EntityCount(), 1u);
}

TEST(CommandBufferTest, AppendKeepsEachBuffersPlaceholdersApart) {
  World world;
  CommandBuffer first;
  CommandBuffer second;
  Entity a = first.Create();
  first.Add<Health>(a, {10});
  Entity b = second.Create();  // same placeholder value as `a` inside its own buffer
  second.Add<Health>(b, {20});
  second.Destroy(b);
  Entity c = second.Create();
  second.Add<Health>(c, {30});

  first.Append(std::move(second));
  EXPECT_TRUE(second.Empty());
  // Two commands from first and five from second.
  EXPECT_EQ(first.Size(), 7u);
  PlaybackResult result = first.Playback(world);
  ASSERT_EQ(result.created.size(), 3u);
  EXPECT_EQ(Read<Health>(world, result.created[0]).value, 10);
  // An entity destroyed in the same playback keeps its place in created, so c stays at index 2. If
  // b were still taken for a, this destroy would have removed the entity holding 10.
  EXPECT_FALSE(world.IsAlive(result.created[1]));
  EXPECT_EQ(Read<Health>(world, result.created[2]).value, 30);
  EXPECT_EQ(world.EntityCount(), 2u);
}

}  // namespace
}  // namespace tamo::engine
