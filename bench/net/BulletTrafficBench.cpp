// What a full fight costs one client on the wire, through ENet on 127.0.0.1 in real time
// (WireCount.h): 8 players and 200 enemies moving, and 5,000 bullets alive, each living
// 1.5 s, so about 3,300 spawns and as many removals a second. Bullets go in the compact form
// (compact:1) or as one Spawn and one Destroy message each (compact:0, the form before).
// movers:0 leaves out the players and enemies, bullets:0 the bullets, to tell the shares apart;
// rates:1 sends the enemies at their templates' rates (rates:0: every send tick, as players).
// The client's player is one of the players, in the middle of the crowd.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "bench/net/Movers.h"
#include "bench/net/WireCount.h"
#include "engine/core/Runtime.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/net/NetworkTransform.h"
#include "engine/net/SyncVar.h"
#include "engine/net/transport/EnetTransport.h"

namespace tamo::engine {
namespace {

using namespace wire;

constexpr const char* kBulletAsset = "dddddddddddddddddddddddddddddddd";
constexpr int kPlayers = 8;
constexpr int kEnemies = 200;
constexpr double kBulletLife = 1.5;
constexpr double kBulletsPerSecond = 5000 / kBulletLife;

// A bullet as the game has it: a start point and heading, replicated as two variables in
// the full form or as the compact start.
class BenchBullet : public NetworkBehaviour {
 public:
  SyncVar<Vector3> entityPosition{this, {}};
  SyncVar<Quaternion> entityRotation{this, Quaternion::Identity()};
  bool compact = true;
  std::optional<GroundStart> CompactStart() const override {
    if (!compact) return std::nullopt;
    return GroundStart{entityPosition, entityRotation};
  }
  void OnCompactStart(const GroundStart& start) override {
    entityPosition = start.position;
    entityRotation = start.rotation;
  }
};

SceneObject* MakeBullet(Runtime& runtime, bool compact) {
  SceneObject* object = runtime.CreateObject("Bullet");
  object->AddComponent<NetworkIdentity>()->assetId = kBulletAsset;
  object->AddComponent<BenchBullet>()->compact = compact;
  return object;
}

struct Fight {
  Runtime server, client;
  std::unique_ptr<UdpRelay> relay;
  std::vector<SceneObject*> movers;
  std::deque<std::pair<double, SceneObject*>> bullets;  // fired at, bullet
  bool compact = true;
  bool enemyRates = true;
  int moverCount = kPlayers + kEnemies;
  bool firing = true;
  double time = 0;
  double owed = 0;  // bullets due but not fired yet
  std::uint32_t random = 12345;

  bool Start() {
    relay = ListenBehindRelay(server, client);
    if (!relay) return false;
    NetworkServer& host = NetworkSession::Of(server).Server();
    std::string error;
    NetworkClient& remote = NetworkSession::Of(client).Client();
    remote.RegisterSpawnHandler(kMoverAsset, [this](const std::string&, Vector3, Quaternion) {
      return MakeMover(client, false, false);
    });
    remote.RegisterSpawnHandler(kEnemyMoverAsset, [this](const std::string&, Vector3, Quaternion) {
      return MakeMover(client, true, enemyRates);
    });
    remote.RegisterSpawnHandler(kBulletAsset, [this](const std::string&, Vector3, Quaternion) {
      return MakeBullet(client, compact);
    });
    if (!remote.Connect(std::make_unique<EnetTransport>(), "127.0.0.1:" + std::to_string(relay->Port()),
                        error))
      return false;
    if (!RunFrames(
            20, [&] { Frame(); }, [&] { return remote.IsReady() && !host.Connections().empty(); }))
      return false;
    {
      // Seven players first, then the enemies; the eighth player, in the middle of the crowd, is
      // the client's.
      Runtime::Scope scope(server);
      const std::size_t viewer = MiddleMover(static_cast<std::size_t>(moverCount));
      for (int i = 0; i < moverCount; ++i) {
        const bool enemy = i >= kPlayers - 1 && static_cast<std::size_t>(i) != viewer;
        movers.push_back(MakeMover(server, enemy, enemyRates));
        if (static_cast<std::size_t>(i) == viewer)
          host.AddPlayerForConnection(*host.Connections().front(), movers.back());
        else
          host.Spawn(movers.back());
      }
    }
    return RunFrames(
        20, [&] { Frame(); }, [&] { return static_cast<int>(remote.SpawnedObjects().size()) >= moverCount; });
  }

  float Uniform(float low, float high) {
    random = random * 1664525u + 1013904223u;
    return low + (high - low) * static_cast<float>(random >> 8) / static_cast<float>(1u << 24);
  }

  // Everyone walks a circle of their own; bullets are fired from anywhere in the room in any
  // direction, and the server removes each when its lifetime is over.
  void PlayOneFrame() {
    time += kFrame;
    Runtime::Scope scope(server);
    WalkCircles(movers, time);
    NetworkServer& host = NetworkSession::Of(server).Server();
    while (!bullets.empty() && time - bullets.front().first >= kBulletLife) {
      host.Destroy(bullets.front().second);
      bullets.pop_front();
    }
    for (owed += firing ? kBulletsPerSecond * kFrame : 0; owed >= 1; owed -= 1) {
      SceneObject* bullet = MakeBullet(server, compact);
      auto* shot = bullet->GetComponent<BenchBullet>();
      shot->entityPosition = Vector3{Uniform(-10, 10), 0, Uniform(-10, 10)};
      shot->entityRotation = Quaternion::Euler(0, Uniform(-180, 180), 0);
      host.Spawn(bullet);
      bullets.emplace_back(time, bullet);
    }
    Frame();
  }

  void Frame() {
    server.Step(kFrame);
    relay->Pump();
    client.Step(kFrame);
    relay->Pump();
  }
};

void BM_BulletTraffic(benchmark::State& state) {
  for (auto _ : state) {
    Fight fight;
    fight.compact = state.range(0) != 0;
    fight.moverCount = static_cast<int>(state.range(1));
    fight.firing = state.range(2) != 0;
    fight.enemyRates = state.range(3) != 0;
    if (!fight.Start()) {
      state.SkipWithError("the client did not join");
      return;
    }
    auto started = std::chrono::steady_clock::now();
    double gameStart = fight.time;
    Measure(
        state, {fight.relay.get()}, [&] { fight.PlayOneFrame(); }, 2.0);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Below 100 the devices did not keep real time, and ENet's own timers ran slower than the game.
    state.counters["real_time_pct"] = 100 * (fight.time - gameStart) / wall;
    state.counters["live_bullets"] = static_cast<double>(fight.bullets.size());
    state.counters["client_objects"] =
        static_cast<double>(NetworkSession::Of(fight.client).Client().SpawnedObjects().size());
  }
}
BENCHMARK(BM_BulletTraffic)
    ->ArgNames({"compact", "movers", "bullets", "rates"})
    ->Args({1, kPlayers + kEnemies, 1, 0})
    ->Args({1, kPlayers + kEnemies, 1, 1})
    ->Args({1, 0, 1, 1})
    ->Args({1, kPlayers + kEnemies, 0, 0})
    ->Args({1, kPlayers + kEnemies, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace tamo::engine
