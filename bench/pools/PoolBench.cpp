// Objects made often: 10,000 a second, at 60 frames a second about 167 a frame, each out
// for one frame. From the pool manager (handed out, activated on the next frame, returned)
// beside the plain way (cloned from the template, destroyed at the end of the frame).
// The template is the shipped hit spark: a root and a child, each with a particle system.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "game/core/GameSetup.h"
#include "game/core/PoolManager.h"

namespace tamo {
namespace {

constexpr int PerFrame = 167;  // 10,000 a second at 60 frames a second
constexpr double Step = 1.0 / 60.0;
const engine::AssetRef Spark{"templates/effects/ImpactSpark"};

engine::RuntimeConfig Config() {
  engine::RuntimeConfig config;
  config.contentRoot = std::string(TAMO_SOURCE_DIR) + "/content";
  return config;
}

struct Device {
  engine::Runtime runtime{Config()};
  PoolManager* pools = nullptr;

  Device() {
    runtime.Log().SetWriter({});
    engine::Runtime::Scope scope(runtime);
    InstallGame(runtime);
    runtime.Scenes().CreateScene("Bench");
    pools = runtime.CreateObject("Pools")->AddComponent<PoolManager>();
    runtime.Step(Step);
  }
};

// One frame's worth out and back through the pool: the hand-outs, the frame that
// activates them, the returns. Out of line, so callgrind can count it alone.
[[gnu::noinline]] void PooledFrame(Device& device, std::vector<engine::SceneObject*>& out) {
  for (auto& object : out) object = device.pools->GetPooledObject(Spark, {});
  device.runtime.Step(Step);
  for (engine::SceneObject* object : out) device.pools->ReturnObjectToPool(Spark, object);
}

void BM_PooledFrame(benchmark::State& state) {
  Device device;
  engine::Runtime::Scope scope(device.runtime);
  std::vector<engine::SceneObject*> out(PerFrame);
  // The pool's stock grows once, before the timing (and out of the counted function).
  for (auto& object : out) object = device.pools->GetPooledObject(Spark, {});
  device.runtime.Step(Step);
  for (engine::SceneObject* object : out) device.pools->ReturnObjectToPool(Spark, object);
  for (auto _ : state) PooledFrame(device, out);
  state.SetItemsProcessed(state.iterations() * PerFrame);
}
BENCHMARK(BM_PooledFrame)->Unit(benchmark::kMicrosecond);

// The same frame made and destroyed: the clones, the frame they live in, the destroy
// requests (carried out at the end of the next frame, measured with it).
[[gnu::noinline]] void InstantiatedFrame(Device& device, const engine::ContentTemplate& source,
                                         std::vector<engine::SceneObject*>& out) {
  for (auto& object : out) object = device.runtime.Content().Instantiate(source);
  device.runtime.Step(Step);
  for (engine::SceneObject* object : out) device.runtime.Destroy(object);
}

void BM_InstantiatedFrame(benchmark::State& state) {
  Device device;
  engine::Runtime::Scope scope(device.runtime);
  const engine::ContentTemplate* source = device.runtime.Content().LoadTemplate(Spark.address);
  std::vector<engine::SceneObject*> out(PerFrame);
  // A first frame, so every counted one also carries out the previous frame's destroys.
  for (auto& object : out) object = device.runtime.Content().Instantiate(*source);
  device.runtime.Step(Step);
  for (engine::SceneObject* object : out) device.runtime.Destroy(object);
  for (auto _ : state) InstantiatedFrame(device, *source, out);
  state.SetItemsProcessed(state.iterations() * PerFrame);
}
BENCHMARK(BM_InstantiatedFrame)->Unit(benchmark::kMicrosecond);

// The frame alone, for reference.
void BM_EmptyFrame(benchmark::State& state) {
  Device device;
  engine::Runtime::Scope scope(device.runtime);
  for (auto _ : state) device.runtime.Step(Step);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamo
