// One server tick of a match with a swarm: the host and seven joined clients (eight players)
// over the in-memory network, 200 grunts made from the shipped template (walking, aiming and
// firing at the players), 1,000 swarm enemies chasing the players and 30 walls. Only the
// host's frame is measured; the clients run their frames outside the timing.
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <memory>
#include <string>

#include "bench/game/BenchMatch.h"
#include "engine/navigation/NavigationScene.h"
#include "game/enemies/Hybrid_DestroyMe.h"

namespace tamo {
namespace {

using namespace benchgame;  // NOLINT: the match and its sizes

constexpr int kSwarm = 1000;

[[gnu::noinline]] void MeasuredSwarmTick(FullMatch& match) { match.host->runtime.Step(gametest::kFrameStep); }

// Argument: one_thread 1 keeps every job on the calling thread, for callgrind.
void BM_SwarmServerTick(benchmark::State& state) {
  std::unique_ptr<tbb::global_control> oneThread;
  if (state.range(0) == 1)
    oneThread = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, 1);
  FullMatch match;
  std::string failure;
  if (!match.Start(failure, false, kSwarm)) {
    state.SkipWithError(failure.c_str());
    return;
  }
  match.Step(60);  // the swarm's first second: every enemy has its player and its path
  for (auto _ : state) {
    MeasuredSwarmTick(match);
    state.PauseTiming();
    match.StepClients();
    state.ResumeTiming();
  }
  engine::Runtime& host = match.host->runtime;
  state.counters["players"] = static_cast<double>(match.host->Players().size());
  state.counters["grunts"] = static_cast<double>(host.FindObjectsOfType<Enemy_Grunt>().size());
  state.counters["swarm"] = static_cast<double>(host.FindObjectsOfType<Hybrid_DestroyMe>().size());
  state.counters["agents"] = engine::NavigationScene::Of(host).AgentCount();
  state.counters["bullets"] = static_cast<double>(host.FindObjectsOfType<Bullet>().size());
}
BENCHMARK(BM_SwarmServerTick)->ArgName("one_thread")->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_SwarmServerTick)->ArgName("one_thread")->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tamo
