// One server tick of a match at full load: the host and seven joined clients (eight
// players) over the in-memory network, 200 grunts made from the shipped template, 5,000
// bullets in flight and 30 walls. Only the host's frame is measured, with the shots fired in
// it; the clients run their frames outside the timing, as their own devices would.
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <memory>
#include <string>

#include "bench/game/BenchMatch.h"

namespace tamo {
namespace {

using namespace benchgame;  // NOLINT: the match and its sizes

// The measured frame, out of line so callgrind can collect it alone: the shots that keep
// the load (as the players' fire commands would make them within the frame), then the frame.
[[gnu::noinline]] void MeasuredServerTick(FullMatch& match, size_t inFlight) {
  if (inFlight < static_cast<size_t>(kBullets)) match.TopUpBullets(inFlight);
  match.host->runtime.Step(gametest::kFrameStep);
}

// Arguments: one_thread 1 keeps every job on the calling thread, so callgrind (which counts
// the frame on the thread that runs it) counts the parallel lifetime pass too; shots_in_tick
// 0 fires the top-up before the measured frame, to show the frame without making them;
// pools 0 clones and destroys the shots instead of taking them from the host's pool.
void BM_FullLoadServerTick(benchmark::State& state) {
  const bool shotsInTick = state.range(1) != 0;
  const bool pools = state.range(2) != 0;
  std::unique_ptr<tbb::global_control> oneThread;
  if (state.range(0) == 1)
    oneThread = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, 1);
  FullMatch match;
  std::string failure;
  if (!match.Start(failure, true, 0, pools)) {
    state.SkipWithError(failure.c_str());
    return;
  }
  size_t bullets = 0, fired = 0;
  for (auto _ : state) {
    state.PauseTiming();
    size_t before = match.host->runtime.FindObjectsOfType<Bullet>().size();
    if (!shotsInTick) {
      match.TopUpBullets(before);
      fired += static_cast<size_t>(kBullets) - before;
      before = kBullets;
    }
    state.ResumeTiming();
    MeasuredServerTick(match, before);
    state.PauseTiming();
    fired += static_cast<size_t>(kBullets) - before;
    bullets = match.host->runtime.FindObjectsOfType<Bullet>().size();
    match.StepClients();
    state.ResumeTiming();
  }
  state.counters["players"] = static_cast<double>(match.host->Players().size());
  state.counters["enemies"] =
      static_cast<double>(match.host->runtime.FindObjectsOfType<Enemy_Grunt>().size());
  // 5,000 fly as the tick begins; these are left once it has ended some.
  state.counters["bullets_at_end"] = static_cast<double>(bullets);
  // Bullets fired anew each tick to keep the load: as many ended the tick before.
  state.counters["fired_per_tick"] = static_cast<double>(fired) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullLoadServerTick)
    ->ArgNames({"one_thread", "shots_in_tick", "pools"})
    ->Args({0, 1, 1})
    ->Args({0, 1, 0})
    ->Args({0, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);
BENCHMARK(BM_FullLoadServerTick)
    ->ArgNames({"one_thread", "shots_in_tick", "pools"})
    ->Args({1, 1, 1})
    ->Args({1, 1, 0})
    ->Args({1, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace tamo
