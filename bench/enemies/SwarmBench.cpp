// What a swarm of a thousand costs: the server's swarm systems per frame, and the bytes each
// client receives for the swarm over ENet on 127.0.0.1 (the real game: a host and one client
// as separate devices in this process, the client behind a counting UDP relay).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/GameDevice.h"
#include "bench/net/SwarmLoad.h"
#include "bench/net/WireCount.h"
#include "bench/net/WireGameOptions.h"
#include "engine/core/Runtime.h"
#include "engine/ecs/World.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/enemies/Health.h"
#include "game/enemies/Hybrid_DestroyMe.h"
#include "game/enemies/SwarmSystems.h"
#include "game/match/MatchManager.h"
#include "game/player/PlayerController.h"

namespace tamo {
namespace {

using namespace engine::wire;  // NOLINT: the relay and the measuring loops
using engine::Vector3;

struct SwarmHost {
  std::unique_ptr<app::GameDevice> host;
  bool Start(std::string& error) {
    host = std::make_unique<app::GameDevice>(GameOptions(app::NetRole::Host, 31, "swarmhost"),
                                             std::vector<std::string>{}, "");
    if (!host->Begin(error)) return false;
    host->runtime().Log().SetWriter([](const engine::LogEntry&) {});
    for (int i = 0; i < 120 && !PlayerController::Instance(host->runtime()); ++i) host->Step(kFrame);
    if (!PlayerController::Instance(host->runtime())) {
      error = "the host's player did not come";
      return false;
    }
    return true;
  }
};

// Frames of the swarm systems on the server, the host's player walking.
void SwarmFrames(engine::World& world, engine::Runtime& server, double& time, int frames) {
  auto* spawn = world.Systems().Find<Hybrid_Enemy_SpawnSystem>();
  auto* move = world.Systems().Find<Hybrid_EnemyMoveSystem>();
  auto* dead = world.Systems().Find<Hybrid_Enemy_DeadSystem>();
  for (int frame = 0; frame < frames; ++frame) {
    time += kFrame;
    WalkPlayer(server, time);
    spawn->OnUpdate(world, static_cast<float>(kFrame));
    move->OnUpdate(world, static_cast<float>(kFrame));
    dead->OnUpdate(world, static_cast<float>(kFrame));
  }
}

// One second of them (60 frames: the chase runs in one of them), kept out of line so
// callgrind can count it alone.
__attribute__((noinline)) void SwarmSecond(engine::World& world, engine::Runtime& server, double& time) {
  SwarmFrames(world, server, time, 60);
}

void BM_SwarmSystems(benchmark::State& state) {
  SwarmHost room;
  std::string error;
  if (!room.Start(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine::Runtime& server = room.host->runtime();
  const auto swarm = ReleaseSwarm(server, static_cast<int>(state.range(0)));
  if (swarm.empty()) {
    state.SkipWithError("the swarm template did not load");
    return;
  }
  room.host->Step(kFrame);
  engine::Runtime::Scope scope(server);
  double time = 0;
  // Past the first second, which gives every enemy its speed.
  SwarmFrames(server.Ecs(), server, time, 90);
  for (auto _ : state) SwarmSecond(server.Ecs(), server, time);
  state.counters["enemies"] = static_cast<double>(swarm.size());
  int chasing = 0;
  for (const auto& enemy : swarm) chasing += enemy.Get() && enemy.Get()->TargetP >= 0;
  state.counters["chasing"] = chasing;
  state.counters["per_frame_us"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 60,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SwarmSystems)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

// A host and one client in the start room; the server releases the swarm at once, then both
// players walk. Measured: the release (until the client has every enemy), then 5 s of
// chasing, with `deaths` enemies a second killed and released again.
void BM_SwarmTraffic(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int deathsPerSecond = static_cast<int>(state.range(1));
  for (auto _ : state) {
    SwarmMatch match;
    std::string error;
    if (!match.Start(error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    engine::Runtime& server = match.host->runtime();
    auto frame = [&] { match.Frame(); };
    RunFrames(1, frame);
    match.relay->Reset();
    std::vector<engine::Ref<Hybrid_DestroyMe>> swarm = ReleaseSwarm(server, count);
    const auto clientHasAll = [&] {
      return static_cast<int>(match.client->runtime().FindObjectsOfType<Hybrid_DestroyMe>().size()) == count;
    };
    const auto released = std::chrono::steady_clock::now();
    if (!RunFrames(30, frame, clientHasAll)) {
      state.SkipWithError("the client did not get the swarm");
      return;
    }
    state.counters["release_KB"] = static_cast<double>(match.relay->down.bytes) / 1000;
    state.counters["release_s"] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - released).count();

    MeasureWithDeaths(state, match, swarm, deathsPerSecond);
    state.counters["unpaused"] = match.unpaused;
  }
  state.counters["enemies"] = count;
}
BENCHMARK(BM_SwarmTraffic)
    ->ArgNames({"enemies", "deaths_s"})
    ->Args({1000, 0})
    ->Args({1000, 20})
    ->Args({250, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace tamo
