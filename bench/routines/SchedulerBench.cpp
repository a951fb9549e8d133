// Cost of one frame of the scheduler with many routines alive: every game object that
// waits (spawn delays, timed effects, polling waits) is a routine, and each frame visits
// all of them.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "engine/core/Runtime.h"
#include "engine/routines/Scheduler.h"

namespace {

using tamo::engine::NextFrame;
using tamo::engine::Routine;
using tamo::engine::Runtime;
using tamo::engine::Scheduler;
using tamo::engine::Seconds;
using tamo::engine::Segment;

constexpr double Dt = 1.0 / 60.0;

Routine EveryFrame(std::uint64_t& steps) {
  for (;;) {
    ++steps;
    co_await NextFrame();
  }
}

// Waits a first `phase` seconds so that the routines come due spread over the frames.
Routine EveryHalfSecond(double phase, std::uint64_t& steps) {
  co_await Seconds(phase);
  for (;;) {
    ++steps;
    co_await Seconds(0.5);
  }
}

Routine WaitLong() { co_await Seconds(1e9); }

// Drives a bare scheduler the way the runtime does: a new frame, then the segment's tick.
class Frames {
 public:
  explicit Frames(Scheduler& scheduler) : _scheduler(scheduler) { _scheduler.BeginFrame(0, 0, 0); }
  void Next() {
    ++_frame;
    _time += Dt;
    _scheduler.BeginFrame(_frame, _time, _time);
    _scheduler.Tick(Segment::Update);
  }

 private:
  Scheduler& _scheduler;
  std::uint64_t _frame = 0;
  double _time = 0;
};

// items_per_second counts routine-frames: its inverse is the cost of one routine in one frame.
void ReportPerRoutine(benchmark::State& state, std::uint64_t steps) {
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["resumes/frame"] = static_cast<double>(steps) / static_cast<double>(state.iterations());
}

// Every routine resumes every frame.
void BM_NextFrameLoop(benchmark::State& state) {
  Scheduler scheduler;
  Frames frames(scheduler);
  std::uint64_t steps = 0;
  for (int64_t i = 0; i < state.range(0); ++i) scheduler.Start(EveryFrame(steps));
  steps = 0;
  for (auto _ : state) frames.Next();
  ReportPerRoutine(state, steps);
}
BENCHMARK(BM_NextFrameLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Every routine waits on Seconds(0.5) in a loop; about one in thirty comes due each frame.
void BM_SecondsLoop(benchmark::State& state) {
  Scheduler scheduler;
  Frames frames(scheduler);
  std::uint64_t steps = 0;
  const int64_t count = state.range(0);
  for (int64_t i = 0; i < count; ++i)
    scheduler.Start(EveryHalfSecond(0.5 * static_cast<double>(i) / static_cast<double>(count), steps));
  steps = 0;
  for (auto _ : state) frames.Next();
  ReportPerRoutine(state, steps);
}
BENCHMARK(BM_SecondsLoop)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Every routine waits on Seconds and none comes due: the cost of looking at them.
void BM_SecondsPending(benchmark::State& state) {
  Scheduler scheduler;
  Frames frames(scheduler);
  for (int64_t i = 0; i < state.range(0); ++i) scheduler.Start(WaitLong());
  for (auto _ : state) frames.Next();
  ReportPerRoutine(state, 0);
}
BENCHMARK(BM_SecondsPending)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same NextFrame loop inside a whole (empty) runtime frame, started as game code does.
void BM_RuntimeFrameNextFrameLoop(benchmark::State& state) {
  Runtime runtime;
  std::uint64_t steps = 0;
  for (int64_t i = 0; i < state.range(0); ++i) runtime.StartRoutine(EveryFrame(steps));
  steps = 0;
  for (auto _ : state) runtime.Step(Dt);
  ReportPerRoutine(state, steps);
}
BENCHMARK(BM_RuntimeFrameNextFrameLoop)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
