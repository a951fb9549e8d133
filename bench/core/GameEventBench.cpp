// The event bus's pump pass under a heavy frame: 10,000 events over 100 names, 1,000
// listeners (10 per name, each owned by its own scene object), one frame per iteration.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "game/core/GameEvent.h"

namespace tamo {
namespace {

constexpr int Names = 100;
constexpr int ListenersPerName = 10;
constexpr int EventsPerFrame = 10'000;
constexpr double Step = 1.0 / 60.0;

struct BusScene {
  engine::Runtime runtime;
  std::vector<std::string> names;
  std::uint64_t calls = 0;

  explicit BusScene(bool withListeners) {
    runtime.Log().SetWriter({});
    engine::Runtime::Scope scope(runtime);
    for (int n = 0; n < Names; ++n) names.push_back("Event name " + std::to_string(n));
    for (int n = 0; n < Names; ++n)
      for (int l = 0; l < ListenersPerName; ++l) {
        engine::SceneObject* owner = runtime.CreateObject("Listener " + std::to_string(n * ListenersPerName + l));
        if (!withListeners) continue;
        GameEvent::RegisterToEvent(names[n], EventCallback(owner, "count", [this](const std::any& args) {
                                     calls += std::any_cast<std::uint32_t>(&args) ? 1 : 0;
                                   }));
      }
    runtime.StepFrames(2, Step);  // the registrations are applied
  }

  void RaiseFrame() {
    engine::Runtime::Scope scope(runtime);
    for (int i = 0; i < EventsPerFrame; ++i) GameEvent::TriggerEvent(names[i % Names], static_cast<std::uint32_t>(i));
  }
};

// Raising 10,000 events, then one frame whose pass dispatches the previous frame's
// 10,000 (100,000 calls) and collects these.
void BM_PumpPass10kEvents1kListeners(benchmark::State& state) {
  BusScene scene(true);
  scene.RaiseFrame();
  scene.runtime.Step(Step);
  for (auto _ : state) {
    scene.RaiseFrame();
    scene.runtime.Step(Step);
  }
  state.SetItemsProcessed(state.iterations() * EventsPerFrame);
  state.counters["calls/frame"] =
      benchmark::Counter(static_cast<double>(scene.calls) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PumpPass10kEvents1kListeners)->Unit(benchmark::kMicrosecond);

// The same frames with no bus at all: the runtime's own cost of a frame over 1,000 objects.
void BM_EmptyFrame1kObjects(benchmark::State& state) {
  BusScene scene(false);
  for (auto _ : state) scene.runtime.Step(Step);
}
BENCHMARK(BM_EmptyFrame1kObjects)->Unit(benchmark::kMicrosecond);

// Raising alone: one queue entry per event.
void BM_Raise10kEvents(benchmark::State& state) {
  BusScene scene(true);
  for (auto _ : state) {
    scene.RaiseFrame();
    state.PauseTiming();
    scene.runtime.Step(Step);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * EventsPerFrame);
}
BENCHMARK(BM_Raise10kEvents)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamo
