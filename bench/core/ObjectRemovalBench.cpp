// Removing objects from a crowded device: a swarm of N enemies (root objects, tagged,
// each with one behaviour among a few other kinds of object), of which 1,000 die in one
// frame and are replaced before the next.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "engine/core/Runtime.h"

namespace tamo {
namespace {

constexpr int DeathsPerFrame = 1'000;
constexpr double Step = 1.0 / 60.0;

struct SwarmEnemy : engine::Behaviour {};
struct Bystander : engine::Behaviour {};

struct Swarm {
  engine::Runtime runtime;
  std::vector<engine::SceneObject*> enemies;
  std::size_t round = 0;

  explicit Swarm(int size) {
    runtime.Log().SetWriter({});
    engine::Runtime::Scope scope(runtime);
    for (int i = 0; i < 100; ++i) runtime.CreateObject("Bystander")->AddComponent<Bystander>();
    for (int i = 0; i < size; ++i) enemies.push_back(Spawn());
    runtime.Step(Step);
  }

  engine::SceneObject* Spawn() {
    engine::SceneObject* enemy = runtime.CreateObject("Swarm enemy");
    enemy->SetTag("Enemy");
    enemy->AddComponent<SwarmEnemy>();
    return enemy;
  }

  // 1,000 enemies spread over the swarm, a different set each round.
  std::vector<std::size_t> Victims() {
    std::vector<std::size_t> victims;
    std::size_t stride = enemies.size() / DeathsPerFrame;
    for (std::size_t i = 0; i < DeathsPerFrame; ++i) victims.push_back(i * stride + round % stride);
    ++round;
    return victims;
  }

  void Replace(const std::vector<std::size_t>& victims) {
    engine::Runtime::Scope scope(runtime);
    for (std::size_t v : victims) enemies[v] = Spawn();
  }
};

// The frame that removes them: destroy requests, then the end of frame carries them out.
[[gnu::noinline]] void RemovalFrame(Swarm& swarm, const std::vector<std::size_t>& victims) {
  for (std::size_t v : victims) swarm.runtime.Destroy(swarm.enemies[v]);
  swarm.runtime.Step(Step);
}

void BM_Remove1kFromSwarm(benchmark::State& state) {
  Swarm swarm(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::size_t> victims = swarm.Victims();
    state.ResumeTiming();
    RemovalFrame(swarm, victims);
    state.PauseTiming();
    swarm.Replace(victims);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * DeathsPerFrame);
}
BENCHMARK(BM_Remove1kFromSwarm)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);

// A frame of the same swarm with nobody dying, for reference.
void BM_FrameOfSwarm(benchmark::State& state) {
  Swarm swarm(static_cast<int>(state.range(0)));
  for (auto _ : state) swarm.runtime.Step(Step);
}
BENCHMARK(BM_FrameOfSwarm)->Arg(1'000)->Arg(10'000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamo
