// What a whole swarm fight costs one client on the wire, through ENet on 127.0.0.1 in real
// time (WireCount.h): 8 players, 200 enemies and 1,000 swarm enemies. The real game runs a
// host and one client (their two players walk circles of 4 m); the server adds six more players
// and the 200 enemies as moving objects (Movers.h: each walks a circle, turning every tick) and
// releases the swarm of the shipped template, which chases the two walking players. `deaths`
// swarm enemies a second are killed and as many released again. rates:1 sends the enemies at
// their templates' rates (rates:0: every send tick, as players).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/net/Movers.h"
#include "bench/net/SwarmLoad.h"
#include "bench/net/WireCount.h"
#include "engine/net/NetworkClient.h"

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
    SwarmMatch match;
    std::vector<engine::SceneObject*> movers;
    match.onServer = [&](double time) { WalkCircles(movers, time); };
    std::string error;
    if (!match.Start(error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    engine::Runtime& server = match.host->runtime();
    engine::Runtime& device = match.client->runtime();
    engine::NetworkClient& remote = engine::NetworkSession::Of(device).Client();
    remote.RegisterSpawnHandler(kMoverAsset, [&](const std::string&, engine::Vector3, engine::Quaternion) {
      return MakeMover(device, false, false);
    });
    remote.RegisterSpawnHandler(kEnemyMoverAsset,
                                [&](const std::string&, engine::Vector3, engine::Quaternion) {
                                  return MakeMover(device, true, enemyRates);
                                });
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
    auto frame = [&] { match.Frame(); };
    if (swarm.empty() || !RunFrames(30, frame, [&] {
          return device.FindObjectsOfType<Hybrid_DestroyMe>().size() == swarm.size() &&
                 remote.SpawnedObjects().size() >= expected;
        })) {
      state.SkipWithError("the client did not get the swarm and the movers");
      return;
    }
    MeasureWithDeaths(state, match, swarm, deathsPerSecond);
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
