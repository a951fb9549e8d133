#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/ecs/CommandBuffer.h"
#include "engine/ecs/World.h"

namespace tamo::engine {
namespace {

struct Lifetime {
  float remaining = 0;
};
struct Position {
  float x = 0;
  float z = 0;
};
struct Velocity {
  float x = 0;
  float z = 0;
};

// The bullet lifetime pass: age every lifetime by dt, destroy the expired afterwards.
// Each frame about one bullet in 500 expires and a new one is fired, so the pool size
// stays put and the pass sees the same work every iteration.
// Arguments: entity count, grain.
void BM_ParallelLifetimePass(benchmark::State& state) {
  const auto count = static_cast<std::uint32_t>(state.range(0));
  const auto grain = static_cast<size_t>(state.range(1));
  const float dt = 1.0f / 60;
  World world;
  for (std::uint32_t i = 0; i < count; ++i) world.Add<Lifetime>(world.CreateEntity(), float(i % 500) * dt);
  for (auto _ : state) {
    CommandBuffer expired;
    world.ParallelEach<Lifetime>(
        expired,
        [dt](Entity e, Lifetime& life, CommandBuffer& commands) {
          life.remaining -= dt;
          if (life.remaining <= 0) commands.Destroy(e);
        },
        grain);
    const size_t destroyed = expired.Size();
    expired.Playback(world);
    for (size_t i = 0; i < destroyed; ++i) world.Add<Lifetime>(world.CreateEntity(), 500 * dt);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ParallelLifetimePass)
    ->ArgsProduct({{10000, 100000}, {1024, 4096, 16384}})
    ->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same pass on one thread, for comparison.
void BM_SequentialLifetimePass(benchmark::State& state) {
  const auto count = static_cast<std::uint32_t>(state.range(0));
  const float dt = 1.0f / 60;
  World world;
  for (std::uint32_t i = 0; i < count; ++i) world.Add<Lifetime>(world.CreateEntity(), float(i % 500) * dt);
  for (auto _ : state) {
    CommandBuffer expired;
    world.Each<Lifetime>([&](Entity e, Lifetime& life) {
      life.remaining -= dt;
      if (life.remaining <= 0) expired.Destroy(e);
    });
    const size_t destroyed = expired.Size();
    expired.Playback(world);
    for (size_t i = 0; i < destroyed; ++i) world.Add<Lifetime>(world.CreateEntity(), 500 * dt);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SequentialLifetimePass)->Arg(10000)->Arg(100000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Two-type query where only half the entities have both types.
void BM_EachTwoTypes(benchmark::State& state) {
  const auto count = static_cast<std::uint32_t>(state.range(0));
  World world;
  for (std::uint32_t i = 0; i < count; ++i) {
    Entity e = world.CreateEntity();
    world.Add<Position>(e);
    if (i % 2 == 0) world.Add<Velocity>(e, 1.0f, 0.5f);
  }
  for (auto _ : state) {
    world.Each<Position, const Velocity>([](Entity, Position& p, const Velocity& v) {
      p.x += v.x * (1.0f / 60);
      p.z += v.z * (1.0f / 60);
    });
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * count / 2);
}
BENCHMARK(BM_EachTwoTypes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamo::engine
