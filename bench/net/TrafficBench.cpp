// What the replication costs on the wire, through ENet on 127.0.0.1 in real time: a server
// and its clients as separate runtimes in this process, each client behind a counting UDP
// relay (WireCount.h).
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "app/GameDevice.h"
#include "bench/net/WireCount.h"
#include "bench/net/WireGameOptions.h"
#include "engine/core/Runtime.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/net/NetworkTransform.h"
#include "engine/net/SyncVar.h"
#include "engine/net/transport/EnetTransport.h"
#include "game/match/TamoNetworkManager.h"

namespace tamo::engine {
namespace {

using namespace wire;

constexpr const char* kAsset = "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";

// --- networked objects of the engine ---------------------------------------------------

class Gauge : public NetworkBehaviour {
 public:
  SyncVar<float> value{this, 0.f};
};

SceneObject* MakeObject(Runtime& runtime, bool moves) {
  SceneObject* object = runtime.CreateObject("Object");
  object->AddComponent<NetworkIdentity>()->assetId = kAsset;
  if (moves)
    object->AddComponent<NetworkTransform>();
  else
    object->AddComponent<Gauge>();
  return object;
}

// A server with `count` objects and one client that has them all, over ENet through a relay.
struct EngineRoom {
  Runtime server, client;
  std::unique_ptr<UdpRelay> relay;
  std::vector<SceneObject*> objects;

  bool Start(int count, bool moves) {
    relay = ListenBehindRelay(server, client);
    if (!relay) return false;
    NetworkServer& host = NetworkSession::Of(server).Server();
    std::string error;
    NetworkClient& remote = NetworkSession::Of(client).Client();
    remote.RegisterSpawnHandler(
        kAsset, [this, moves](const std::string&, Vector3, Quaternion) { return MakeObject(client, moves); });
    if (!remote.Connect(std::make_unique<EnetTransport>(), "127.0.0.1:" + std::to_string(relay->Port()),
                        error))
      return false;
    {
      Runtime::Scope scope(server);
      for (int i = 0; i < count; ++i) {
        objects.push_back(MakeObject(server, moves));
        host.Spawn(objects.back());
      }
    }
    return RunFrames(
        20, [&] { Frame(); },
        [&] {
          return static_cast<int>(NetworkSession::Of(client).Client().SpawnedObjects().size()) == count;
        });
  }
  void Frame() {
    server.Step(kFrame);
    relay->Pump();
    client.Step(kFrame);
    relay->Pump();
  }
};

// Moving objects: each walks at 4 m/s on a circle of its own (so its heading turns every
// tick), or back and forth along a line (its heading turns at the ends only).
void BM_MovingObjects(benchmark::State& state) {
  int count = static_cast<int>(state.range(0));
  bool circling = state.range(1) != 0;
  for (auto _ : state) {
    EngineRoom room;
    if (!room.Start(count, true)) {
      state.SkipWithError("the client did not get the objects");
      return;
    }
    double time = 0;
    auto move = [&] {
      time += kFrame;
      for (int i = 0; i < count; ++i) {
        float radius = 2.f + static_cast<float>(i % 8);
        Vector3 center{static_cast<float>(i % 20) - 10, 0, static_cast<float>(i / 20 % 20) - 10};
        Vector3 at, forward;
        if (circling) {
          float angle = static_cast<float>(time) * 4 / radius + static_cast<float>(i);
          at = center + Vector3{std::cos(angle), 0, std::sin(angle)} * radius;
          forward = {-std::sin(angle), 0, std::cos(angle)};
        } else {
          float phase = std::fmod(static_cast<float>(time) * 4 + static_cast<float>(i), 4 * radius);
          bool out = phase < 2 * radius;
          at = center + Vector3{out ? phase : 4 * radius - phase, 0, 0};
          forward = {out ? 1.f : -1.f, 0, 0};
        }
        room.objects[static_cast<std::size_t>(i)]->GetTransform().SetPositionAndRotation(
            at, Quaternion::LookRotation(forward));
      }
      room.Frame();
    };
    Measure(state, {room.relay.get()}, move);
  }
  state.counters["objects"] = count;
}
BENCHMARK(BM_MovingObjects)
    ->ArgNames({"objects", "circling"})
    ->Args({200, 1})
    ->Args({800, 1})
    ->Args({200, 0})
    ->Args({800, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// 200 objects each changing one replicated float every frame (sent at its 10 Hz rate).
// distinct:0 gives them all the same value (a batch sends it once and repeats it), distinct:1
// each its own.
void BM_ChangingFloats(benchmark::State& state) {
  constexpr int kObjects = 200;
  const bool distinct = state.range(0) != 0;
  for (auto _ : state) {
    EngineRoom room;
    if (!room.Start(kObjects, false)) {
      state.SkipWithError("the client did not get the objects");
      return;
    }
    float value = 0;
    auto change = [&] {
      value += 1;
      float offset = 0;
      for (SceneObject* object : room.objects)
        object->GetComponent<Gauge>()->value = value + (distinct ? offset++ * 0.001f : 0.f);
      room.Frame();
    };
    Measure(state, {room.relay.get()}, change);
  }
}
BENCHMARK(BM_ChangingFloats)
    ->ArgName("distinct")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// --- the game ----------------------------------------------------------------------------

// A host and three clients of the real game in the start room, nobody touching anything.
void BM_IdleRoomOfFourPlayers(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::unique_ptr<app::GameDevice>> devices;
    std::vector<std::unique_ptr<UdpRelay>> relays;
    devices.push_back(std::make_unique<app::GameDevice>(GameOptions(app::NetRole::Host, 11, "host"),
                                                        std::vector<std::string>{}, ""));
    std::string error;
    if (!devices[0]->Begin(error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    auto frame = [&] {
      for (auto& device : devices) {
        device->Step(kFrame);
        for (auto& relay : relays) relay->Pump();
      }
    };
    if (!RunFrames(20, frame, [&] { return devices[0]->ListeningPort() != 0; })) {
      state.SkipWithError("the host did not start");
      return;
    }
    for (int i = 0; i < 3; ++i) {
      relays.push_back(std::make_unique<UdpRelay>(devices[0]->ListeningPort()));
      app::Options options = GameOptions(app::NetRole::Client, 20 + i, "client" + std::to_string(i));
      options.connectAddress = "127.0.0.1:" + std::to_string(relays.back()->Port());
      devices.push_back(std::make_unique<app::GameDevice>(options, std::vector<std::string>{}, ""));
      if (!devices.back()->Begin(error)) {
        state.SkipWithError(error.c_str());
        return;
      }
    }
    auto allIn = [&] {
      for (auto& device : devices)
        if (!device->Joined() || device->PlayerCount() != 4) return false;
      return true;
    };
    if (!RunFrames(30, frame, allIn)) {
      state.SkipWithError("the clients did not join");
      return;
    }
    std::vector<UdpRelay*> counted;
    for (auto& relay : relays) counted.push_back(relay.get());
    Measure(state, counted, frame, 2 * kWarmUpSeconds);
  }
}
BENCHMARK(BM_IdleRoomOfFourPlayers)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace tamo::engine
