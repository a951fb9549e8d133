// The event bus's pump pass under a heavy frame: 10,000 events over 100 names, 1,000
// listeners (10 per name, each owned by its own scene object), one frame per iteration,
// beside a plain loop making the same 100,000 calls with no bus at all.
#include <benchmark/benchmark.h>

#include <any>
#include <cstdint>
#include <functional>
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

// What every listener does, on the bus and in the plain loop alike.
struct Counter {
  std::uint64_t calls = 0;
  void Count(const std::any& args) { calls += std::any_cast<std::uint32_t>(&args) ? 1 : 0; }
};

struct BusScene {
  engine::Runtime runtime;
  std::vector<std::string> names;
  std::vector<EventId> ids;  // the names resolved once
  Counter counter;

  explicit BusScene(bool withListeners) {
    runtime.Log().SetWriter({});
    engine::Runtime::Scope scope(runtime);
    for (int n = 0; n < Names; ++n) {
      names.push_back("Event name " + std::to_string(n));
      ids.push_back(GameEvent::GetEventId(names.back()));
    }
    for (int n = 0; n < Names; ++n)
      for (int l = 0; l < ListenersPerName; ++l) {
        engine::SceneObject* owner =
            runtime.CreateObject("Listener " + std::to_string(n * ListenersPerName + l));
        if (!withListeners) continue;
        GameEvent::RegisterToEvent(
            names[n], EventCallback(owner, "count", [this](const std::any& args) { counter.Count(args); }));
      }
    runtime.StepFrames(2, Step);  // the registrations are applied
  }

  void RaiseByName() {
    engine::Runtime::Scope scope(runtime);
    for (int i = 0; i < EventsPerFrame; ++i)
      GameEvent::TriggerEvent(names[i % Names], static_cast<std::uint32_t>(i));
  }
  // A few full frames, so that every frame measured dispatches a full frame's events
  // from storage the bus has already grown.
  void WarmUp(void (BusScene::*raise)()) {
    for (int frame = 0; frame < 3; ++frame) {
      (this->*raise)();
      runtime.Step(Step);
    }
  }
  void RaiseById() {
    engine::Runtime::Scope scope(runtime);
    for (int i = 0; i < EventsPerFrame; ++i)
      GameEvent::TriggerEvent(ids[i % Names], static_cast<std::uint32_t>(i));
  }
};

// The same 1,000 functions and 10,000 arguments in plain vectors: each argument goes to
// the ten functions of its name, names in turn.
struct PlainLoop {
  std::vector<std::vector<std::function<void(const std::any&)>>> listeners;
  std::vector<std::vector<std::any>> args;
  Counter counter;

  PlainLoop() : listeners(Names), args(Names) {
    for (auto& list : listeners)
      for (int l = 0; l < ListenersPerName; ++l)
        list.emplace_back([this](const std::any& a) { counter.Count(a); });
    for (int i = 0; i < EventsPerFrame; ++i) args[i % Names].emplace_back(static_cast<std::uint32_t>(i));
  }
};

// One frame of each shape; kept out of line so that instruction counts (callgrind) can
// be read per frame from these two functions.
[[gnu::noinline]] void BusFrameByName(BusScene& scene) {
  scene.RaiseByName();
  scene.runtime.Step(Step);
}

[[gnu::noinline]] void BusFrameById(BusScene& scene) {
  scene.RaiseById();
  scene.runtime.Step(Step);
}

[[gnu::noinline]] void PlainFrame(PlainLoop& plain) {
  for (int n = 0; n < Names; ++n)
    for (const std::any& a : plain.args[n])
      for (const auto& call : plain.listeners[n]) call(a);
}

void ReportCalls(benchmark::State& state, const Counter& counter, std::uint64_t before) {
  state.SetItemsProcessed(state.iterations() * EventsPerFrame);
  state.counters["calls/frame"] = benchmark::Counter(static_cast<double>(counter.calls - before) /
                                                     static_cast<double>(state.iterations()));
}

// Raising 10,000 events (by name, or by the ids the names were resolved to once), then
// one frame whose pass dispatches the previous frame's 10,000 (100,000 calls) and
// collects these.
template <void (*Frame)(BusScene&), void (BusScene::*Raise)()>
void BM_BusFrame(benchmark::State& state) {
  BusScene scene(true);
  scene.WarmUp(Raise);
  std::uint64_t before = scene.counter.calls;
  for (auto _ : state) Frame(scene);
  ReportCalls(state, scene.counter, before);
}
BENCHMARK_TEMPLATE(BM_BusFrame, &BusFrameByName, &BusScene::RaiseByName)
    ->Name("BM_BusFrameByName")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_BusFrame, &BusFrameById, &BusScene::RaiseById)
    ->Name("BM_BusFrameById")
    ->Unit(benchmark::kMicrosecond);

// The plain loop over the same 100,000 calls.
void BM_PlainLoopFrame(benchmark::State& state) {
  PlainLoop plain;
  for (auto _ : state) PlainFrame(plain);
  ReportCalls(state, plain.counter, 0);
}
BENCHMARK(BM_PlainLoopFrame)->Unit(benchmark::kMicrosecond);

// The same frames with no bus at all: the runtime's own cost of a frame over 1,000 objects.
void BM_EmptyFrame1kObjects(benchmark::State& state) {
  BusScene scene(false);
  for (auto _ : state) scene.runtime.Step(Step);
}
BENCHMARK(BM_EmptyFrame1kObjects)->Unit(benchmark::kMicrosecond);

// Raising alone: one queue entry per event, by name and by id.
template <void (BusScene::*Raise)()>
void BM_Raise10kEvents(benchmark::State& state) {
  BusScene scene(true);
  for (auto _ : state) {
    (scene.*Raise)();
    state.PauseTiming();
    scene.runtime.Step(Step);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * EventsPerFrame);
}
BENCHMARK_TEMPLATE(BM_Raise10kEvents, &BusScene::RaiseByName)
    ->Name("BM_Raise10kEventsByName")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_Raise10kEvents, &BusScene::RaiseById)
    ->Name("BM_Raise10kEventsById")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamo
