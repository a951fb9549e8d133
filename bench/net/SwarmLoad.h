#pragma once

// The swarm of the wire benchmarks (bench/enemies, bench/net): enemies of the shipped swarm
// template released by the server, and players walking circles so every chase step re-aims.
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/GameDevice.h"
#include "bench/net/WireCount.h"
#include "bench/net/WireGameOptions.h"
#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/ecs/World.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/scene/SceneObject.h"
#include "game/enemies/Health.h"
#include "game/enemies/Hybrid_DestroyMe.h"
#include "game/match/MatchManager.h"
#include "game/player/PlayerController.h"

namespace tamo {

// `count` swarm enemies of the shipped template on a grid of 1 m around the start room's
// centre, 6 m and more from it, released by the server.
inline std::vector<engine::Ref<Hybrid_DestroyMe>> ReleaseSwarm(engine::Runtime& server, int count) {
  engine::Runtime::Scope scope(server);
  engine::NetworkServer& net = engine::NetworkSession::Of(server).Server();
  std::vector<engine::Ref<Hybrid_DestroyMe>> swarm;
  for (int i = 0; static_cast<int>(swarm.size()) < count; ++i) {
    const float x = static_cast<float>(i % 48) - 24, z = static_cast<float>(i / 48) - 24;
    if (std::abs(x) < 6 && std::abs(z) < 6) continue;
    engine::SceneObject* object = net.InstantiateTemplate("templates/Enemy_Swarm", engine::Vector3{x, 0, z});
    if (!object) return {};
    net.Spawn(object);
    swarm.emplace_back(object->GetComponent<Hybrid_DestroyMe>());
  }
  return swarm;
}

// A device's own player walks a circle of 4 m at 4 m/s (`phase` apart from the others), so
// every chase step re-aims.
inline void WalkPlayer(engine::Runtime& device, double time, float phase = 0) {
  PlayerController* player = PlayerController::Instance(device);
  if (!player) return;
  const float angle = static_cast<float>(time) + phase;
  player->GetTransform().SetPosition({4 * std::cos(angle), 0, 4 * std::sin(angle)});
}

// The oldest living enemy of the swarm is marked dead (its death plays, it goes a second
// later) and a new one released; `next` remembers where the living ones start.
inline void KillAndRelease(engine::Runtime& server, std::vector<engine::Ref<Hybrid_DestroyMe>>& swarm,
                           std::size_t& next) {
  engine::Runtime::Scope scope(server);
  for (; next < swarm.size(); ++next)
    if (Hybrid_DestroyMe* enemy = swarm[next].Get()) {
      server.Ecs().Add<Health>(enemy->Entity(), 0.f, 100.f);
      server.Ecs().Add<DeadData>(enemy->Entity());
      ++next;
      break;
    }
  for (auto& added : ReleaseSwarm(server, 1)) swarm.push_back(added);
}

// `perSecond` deaths (KillAndRelease) a second, spread over the frames.
struct SwarmDeaths {
  int perSecond = 0;
  double owed = 0;
  std::size_t next = 0;
  void Step(engine::Runtime& server, std::vector<engine::Ref<Hybrid_DestroyMe>>& swarm) {
    for (owed += perSecond * engine::wire::kFrame; owed >= 1; owed -= 1) KillAndRelease(server, swarm, next);
  }
};

inline int Chasing(const std::vector<engine::Ref<Hybrid_DestroyMe>>& swarm) {
  int chasing = 0;
  for (const auto& enemy : swarm) chasing += enemy.Get() && enemy.Get()->TargetP >= 0;
  return chasing;
}

// The real game's host and one client behind a counting relay, their players walking; a
// frame steps both (and `onServer` first, for what else moves there).
struct SwarmMatch {
  std::unique_ptr<app::GameDevice> host, client;
  std::unique_ptr<engine::wire::UdpRelay> relay;
  std::function<void(double time)> onServer;
  double time = 0;
  int unpaused = 0;

  bool Start(std::string& error) {
    using namespace engine::wire;  // NOLINT: the options and the relay
    host = std::make_unique<app::GameDevice>(GameOptions(app::NetRole::Host, 31, "swarmhost"),
                                             std::vector<std::string>{}, "");
    if (!host->Begin(error)) return false;
    host->runtime().Log().SetWriter([](const engine::LogEntry&) {});
    // The host listens once its match is up.
    for (int i = 0; i < 120 && !PlayerController::Instance(host->runtime()); ++i) host->Step(kFrame);
    relay = std::make_unique<UdpRelay>(host->ListeningPort());
    app::Options options = GameOptions(app::NetRole::Client, 32, "swarmclient");
    options.connectAddress = "127.0.0.1:" + std::to_string(relay->Port());
    client = std::make_unique<app::GameDevice>(options, std::vector<std::string>{}, "");
    if (!client->Begin(error)) return false;
    client->runtime().Log().SetWriter([](const engine::LogEntry&) {});
    if (RunFrames(
            30, [&] { Frame(); }, [&] { return client->Joined() && client->PlayerCount() == 2; }))
      return true;
    error = "the client did not join";
    return false;
  }

  void Frame() {
    using engine::wire::kFrame;
    time += kFrame;
    engine::Runtime& server = host->runtime();
    // The start room holds the match paused for the first skill; a fight runs at speed 1.
    if (MatchManager* match = MatchManager::Instance(server); match && MatchManager::GameSpeed(server) != 1) {
      engine::Runtime::Scope scope(server);
      match->SetServerGameSpeed(1);
      ++unpaused;
    }
    WalkPlayer(server, time);
    WalkPlayer(client->runtime(), time, 3.14159f);
    if (onServer) {
      engine::Runtime::Scope scope(server);
      onServer(time);
    }
    host->Step(kFrame);
    relay->Pump();
    client->Step(kFrame);
    relay->Pump();
  }
};

// Counts the client's traffic (WireCount.h) while `perSecond` swarm enemies a second die and
// come again.
inline void MeasureWithDeaths(benchmark::State& state, SwarmMatch& match,
                              std::vector<engine::Ref<Hybrid_DestroyMe>>& swarm, int perSecond) {
  SwarmDeaths deaths{perSecond};
  engine::Runtime& server = match.host->runtime();
  engine::wire::Measure(
      state, {match.relay.get()},
      [&] {
        deaths.Step(server, swarm);
        match.Frame();
      },
      2);
  state.counters["chasing"] = Chasing(swarm);
}

}  // namespace tamo
