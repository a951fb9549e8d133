// What the whole load costs one client on the wire, through ENet on 127.0.0.1 in real
// time (WireCount.h): 8 players, 200 enemies and 1,000 swarm enemies. The real game runs a
// host and one client (their two players walk circles of 4 m); the server adds six more players
// and the 200 enemies as moving objects (Movers.h: each walks a circle, turning every tick) and
// releases the swarm of the shipped template, which chases the two walking players. `deaths`
// swarm enemies a second are killed and as many released again. rates:1 sends the enemies at
// their templates' rates (rates:0: every send tick, as players).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/GameDevice.h"
#include "bench/net/Movers.h"
#include "bench/net/SwarmLoad.h"
#include "bench/net/WireCount.h"
#include "bench/net/WireGameOptions.h"
#include "engine/ecs/World.h"
#include "engine/net/NetworkClient.h"
#include "game/enemies/Health.h"
#include "game/match/MatchManager.h"

namespace tamo {
namespace {

using namespace engine::wire;  // NOLINT: the relay, the movers and the measuring loops

constexpr int kExtraPlayers = 6;
constexpr int kEnemies = 200;
constexpr int kSwarm = 1000;

void BM_SwarmFightTraffic(benchmark::State& state) {
  const bool withMovers = state.range(0) != 0;
  const bool enemyRates = state.range(1) != 0;
  const int deathsPerSecond = static_cast<int>(state.range(2));
  for (auto _ : state) {
    std::string error;
    app::GameDevice host(GameOptions(app::NetRole::Host, 31, "swarmhost"), std::vector<std::string>{}, "");
    if (!host.Begin(error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    host.runtime().Log().SetWriter([](const engine::LogEntry&) {});
    // The host listens once its match is up.
    for (int i = 0; i < 120 && !PlayerController::Instance(host.runtime()); ++i) host.Step(kFrame);
    auto relay = std::make_unique<UdpRelay>(host.ListeningPort());
    app::Options options = GameOptions(app::NetRole::Client, 32, "swarmclient");
    options.connectAddress = "127.0.0.1:" + std::to_string(relay->Port());
    app::GameDevice client(options, std::vector<std::string>{}, "");
    if (!client.Begin(error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    client.runtime().Log().SetWriter([](const engine::LogEntry&) {});
    engine::NetworkClient& remote = engine::NetworkSession::Of(client.runtime()).Client();
    remote.RegisterSpawnHandler(kMoverAsset, [&](const std::string&, engine::Vector3, engine::Quaternion) {
      return MakeMover(client.runtime(), false, false);
    });
    remote.RegisterSpawnHandler(kEnemyMoverAsset,
                                [&](const std::string&, engine::Vector3, engine::Quaternion) {
                                  return MakeMover(client.runtime(), true, enemyRates);
                                });
    engine::Runtime& server = host.runtime();
    double time = 0;
    std::vector<engine::SceneObject*> movers;
    auto frame = [&] {
      time += kFrame;
      // The start room holds the match paused for the first skill; a fight runs at speed 1.
      if (MatchManager* match = MatchManager::Instance(server);
          match && MatchManager::GameSpeed(server) != 1) {
        engine::Runtime::Scope scope(server);
        match->SetServerGameSpeed(1);
      }
      WalkPlayer(server, time);
      WalkPlayer(client.runtime(), time, 3.14159f);
      {
        engine::Runtime::Scope scope(server);
        WalkCircles(movers, time);
      }
      host.Step(kFrame);
      relay->Pump();
      client.Step(kFrame);
      relay->Pump();
    };
    if (!RunFrames(30, frame, [&] { return client.Joined() && client.PlayerCount() == 2; })) {
      state.SkipWithError("the client did not join");
      return;
    }
    if (withMovers) {
      engine::Runtime::Scope scope(server);
      engine::NetworkServer& net = engine::NetworkSession::Of(server).Server();
      for (int i = 0; i < kExtraPlayers + kEnemies; ++i) {
        movers.push_back(MakeMover(server, i >= kExtraPlayers, enemyRates));
        net.Spawn(movers.back());
      }
    }
    std::vector<engine::Ref<Hybrid_DestroyMe>> swarm = ReleaseSwarm(server, kSwarm);
    const std::size_t expected = movers.size() + swarm.size();
    if (swarm.empty() || !RunFrames(30, frame, [&] {
          return client.runtime().FindObjectsOfType<Hybrid_DestroyMe>().size() == swarm.size() &&
                 remote.SpawnedObjects().size() >= expected;
        })) {
      state.SkipWithError("the client did not get the swarm and the movers");
      return;
    }
    // Deaths: the oldest enemies are marked dead (their death plays, they go a second later)
    // and as many new ones released, spread over the frames.
    double owed = 0;
    std::size_t next = 0;
    auto churn = [&] {
      owed += deathsPerSecond * kFrame;
      engine::Runtime::Scope scope(server);
      for (; owed >= 1; owed -= 1) {
        for (; next < swarm.size(); ++next)
          if (Hybrid_DestroyMe* enemy = swarm[next].Get()) {
            server.Ecs().Add<Health>(enemy->Entity(), 0.f, 100.f);
            server.Ecs().Add<DeadData>(enemy->Entity());
            ++next;
            break;
          }
        for (auto& added : ReleaseSwarm(server, 1)) swarm.push_back(added);
      }
      frame();
    };
    Measure(state, {relay.get()}, churn, 2);
    int chasing = 0;
    for (const auto& enemy : swarm) chasing += enemy.Get() && enemy.Get()->TargetP >= 0;
    state.counters["chasing"] = chasing;
    state.counters["client_objects"] = static_cast<double>(remote.SpawnedObjects().size());
  }
}
BENCHMARK(BM_SwarmFightTraffic)
    ->ArgNames({"movers", "rates", "deaths_s"})
    ->Args({1, 0, 0})
    ->Args({1, 1, 0})
    ->Args({1, 1, 20})
    ->Args({0, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace tamo
