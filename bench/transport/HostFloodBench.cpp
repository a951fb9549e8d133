// A host's frame while hostile traffic arrives, beside the same host left alone: four players
// on ENet over 127.0.0.1 exchange a frame's traffic, the host is serviced at 60 frames a
// second and only its service is timed. Uses the transport's public interface only, so the
// same file measures any version of it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "engine/net/transport/EnetTransport.h"
#include "tools/flood/Flood.h"

namespace tamo::engine {
namespace {

constexpr int Players = 4;
constexpr double Frame = 1.0 / 60;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double ResidentMegabytes() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Host {
  // Room for the late joiner beside the four players, all on 127.0.0.1.
  TransportSettings settings = [] {
    TransportSettings roomy;
    roomy.maxConnectionsPerAddress = 8;
    return roomy;
  }();
  EnetTransport server{settings};
  std::vector<std::unique_ptr<EnetTransport>> players;
  std::vector<ConnectionId> toServer;
  std::vector<ConnectionId> toPlayer;
  int dropped = 0;
  std::int64_t inputsSent = 0;
  std::int64_t inputsReceived = 0;

  // Services every endpoint once; returns the host's own service time.
  double Step() {
    double now = Now();
    auto start = std::chrono::steady_clock::now();
    server.Service(now);
    double hostSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    TransportEvent event;
    while (server.Poll(event)) {
      if (event.type == TransportEvent::Type::Connected) {
        server.Accept(event.connection);
        toPlayer.push_back(event.connection);
      }
      if (event.type == TransportEvent::Type::Disconnected) ++dropped;
      if (event.type == TransportEvent::Type::Data) ++inputsReceived;
    }
    for (auto& player : players) {
      player->Service(now);
      while (player->Poll(event)) dropped += event.type == TransportEvent::Type::Disconnected;
    }
    return hostSeconds;
  }
  // A frame's traffic: a state update to each player, an input from each.
  void Exchange() {
    std::vector<std::uint8_t> snapshot(300, 1);
    std::vector<std::uint8_t> input(24, 2);
    for (ConnectionId id : toPlayer) server.Send(id, Channel::Unreliable, snapshot);
    for (size_t i = 0; i < players.size(); ++i) {
      inputsSent += players[i]->Send(toServer[i], Channel::Unreliable, input) == SendResult::Sent;
    }
  }
  bool Join() {
    if (!server.Listen("127.0.0.1:0").Ok()) return false;
    for (int i = 0; i < Players; ++i) {
      players.push_back(std::make_unique<EnetTransport>(settings));
      toServer.push_back(players.back()->Connect(server.LocalAddress()).connection);
    }
    for (double end = Now() + 5; Now() < end && toPlayer.size() < Players;) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return toPlayer.size() == Players;
  }
};

struct Flood {
  const char* name;
  std::optional<tools::FloodShape> shape;  // none: the idle host
  double rate;
  int sources;
};

constexpr Flood Floods[] = {
    {"idle", std::nullopt, 0, 1},
    {"empty 180/s", tools::FloodShape::Empty, 180, 1},
    {"empty 50k/s", tools::FloodShape::Empty, 50000, 1},
    {"random 50k/s", tools::FloodShape::Random, 50000, 1},
    {"enet-shaped 50k/s", tools::FloodShape::EnetShaped, 50000, 1},
    {"truncated 50k/s", tools::FloodShape::Truncated, 50000, 1},
    {"oversized 50k/s", tools::FloodShape::Oversized, 50000, 1},
    {"mixed 50k/s", tools::FloodShape::Mixed, 50000, 1},
    {"half-open 1k/s, 1 address", tools::FloodShape::Connect, 1000, 1},
    {"half-open 1k/s, 64 addresses", tools::FloodShape::Connect, 1000, 64},
};

// Two seconds of frames (iterations) under the flood; after them a fifth player tries to join.
void BM_HostFrameUnderFlood(benchmark::State& state) {
  const Flood& flood = Floods[state.range(0)];
  state.SetLabel(flood.name);
  Host host;
  if (!host.Join()) {
    state.SkipWithError("the players did not join");
    return;
  }
  tools::Flooder flooder;
  if (flood.shape) {
    tools::FloodPlan plan{host.server.LocalAddress(), *flood.shape, flood.rate, flood.sources, 1};
    if (std::string error = flooder.Start(plan); !error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
  double worst = 0;
  host.inputsSent = host.inputsReceived = 0;
  for (auto _ : state) {
    double frameStart = Now();
    host.Exchange();
    double seconds = host.Step();
    worst = std::max(worst, seconds);
    state.SetIterationTime(seconds);
    std::this_thread::sleep_for(std::chrono::duration<double>(Frame - (Now() - frameStart)));
  }
  EnetTransport late;
  ConnectionId lateId = late.Connect(host.server.LocalAddress()).connection;
  double joinStart = Now();
  while (Now() - joinStart < 5 && late.State(lateId) != ConnectionState::Connected) {
    host.Step();
    late.Service(Now());
    TransportEvent event;
    while (late.Poll(event)) {
      if (event.type == TransportEvent::Type::Disconnected) state.counters["join_refused_reason"] = static_cast<double>(event.reason);
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(Frame));
  }
  bool joined = late.State(lateId) == ConnectionState::Connected;
  flooder.Stop();
  // Players' inputs that reached the host during the timed frames (unreliable: a starved socket drops them).
  state.counters["inputs_arrived_pct"] =
      host.inputsSent ? 100.0 * static_cast<double>(host.inputsReceived) / static_cast<double>(host.inputsSent) : 0;
  state.counters["worst_ms"] = worst * 1000;
  state.counters["rss_MB"] = ResidentMegabytes();
  state.counters["players_dropped"] = host.dropped;
  state.counters["join_s"] = joined ? Now() - joinStart : -1;
  state.counters["flood_sent"] = static_cast<double>(flooder.Sent());
}
BENCHMARK(BM_HostFrameUnderFlood)
    ->DenseRange(0, static_cast<int>(std::size(Floods)) - 1)
    ->Iterations(120)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamo::engine
