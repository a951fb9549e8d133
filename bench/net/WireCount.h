#pragma once

// Counting what goes on the wire between ENet peers on 127.0.0.1 in real time: a server and
// its clients as separate runtimes in one process, each client behind a UDP relay that counts
// the datagrams and their bytes both ways. The bytes are what goes on the wire: the UDP
// payload (ENet's own headers in it) and 28 bytes of IPv4 and UDP header a datagram.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/LogSink.h"
#include "engine/core/Runtime.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/net/transport/EnetTransport.h"

namespace tamo::engine::wire {

inline constexpr double kFrame = 1.0 / 60.0;
inline constexpr double kWarmUpSeconds = 1.0;
inline constexpr double kMeasureSeconds = 5.0;
inline constexpr long kIpUdpHeader = 28;

// Passes datagrams between a client and the server's port and counts them.
class UdpRelay {
 public:
  struct Count {
    long datagrams = 0;
    long bytes = 0;
  };

  explicit UdpRelay(std::uint16_t serverPort) {
    sockaddr_in address = Loopback(0);
    _front = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    _back = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    bind(_front, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(_front, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    sockaddr_in server = Loopback(serverPort);
    connect(_back, reinterpret_cast<sockaddr*>(&server), sizeof server);
  }
  ~UdpRelay() {
    close(_front);
    close(_back);
  }
  UdpRelay(const UdpRelay&) = delete;
  UdpRelay& operator=(const UdpRelay&) = delete;

  std::uint16_t Port() const { return _port; }
  void Pump() {
    std::vector<std::uint8_t> buffer(65536);
    sockaddr_in from{};
    socklen_t length = sizeof from;
    for (ssize_t n; (n = recvfrom(_front, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from),
                                  &length)) >= 0;
         length = sizeof from) {
      _client = from;
      _knowsClient = true;
      Add(up, n);
      send(_back, buffer.data(), static_cast<std::size_t>(n), 0);
    }
    for (ssize_t n; (n = recv(_back, buffer.data(), buffer.size(), 0)) >= 0;) {
      Add(down, n);
      if (_knowsClient)
        sendto(_front, buffer.data(), static_cast<std::size_t>(n), 0, reinterpret_cast<sockaddr*>(&_client),
               sizeof _client);
    }
  }
  void Reset() { up = down = {}; }

  Count up;    // client to server
  Count down;  // server to client

 private:
  static sockaddr_in Loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }
  static void Add(Count& count, ssize_t bytes) {
    ++count.datagrams;
    count.bytes += bytes + kIpUdpHeader;
  }

  int _front = -1;
  int _back = -1;
  std::uint16_t _port = 0;
  sockaddr_in _client{};
  bool _knowsClient = false;
};

inline std::uint16_t PortOf(const std::string& address) {
  return static_cast<std::uint16_t>(std::stoi(address.substr(address.rfind(':') + 1)));
}

// A server and the client that will join it, both with their logs quiet: the server listens
// with ENet on an ephemeral port of 127.0.0.1 and the returned relay stands in front of it
// for the client to connect to. Null when the server cannot listen.
inline std::unique_ptr<UdpRelay> ListenBehindRelay(Runtime& server, Runtime& client) {
  server.Log().SetWriter([](const LogEntry&) {});
  client.Log().SetWriter([](const LogEntry&) {});
  std::string error;
  NetworkServer& host = NetworkSession::Of(server).Server();
  if (!host.Listen(std::make_unique<EnetTransport>(), "127.0.0.1:0", error)) return nullptr;
  return std::make_unique<UdpRelay>(PortOf(host.GetTransport()->LocalAddress()));
}

// Runs `frame` once a frame in real time (the ENet peers keep real time for their pings and
// acknowledgements) until `done` holds or `seconds` pass; false on the latter.
inline bool RunFrames(double seconds, const std::function<void()>& frame,
                      const std::function<bool()>& done = {}) {
  auto next = std::chrono::steady_clock::now();
  for (int f = 0; f < static_cast<int>(seconds / kFrame); ++f) {
    frame();
    if (done && done()) return true;
    next += std::chrono::microseconds(static_cast<long>(kFrame * 1e6));
    std::this_thread::sleep_until(next);
  }
  return !done;
}

inline void Report(benchmark::State& state, const std::vector<UdpRelay*>& relays) {
  double down = 0, up = 0, downDatagrams = 0, upDatagrams = 0;
  for (UdpRelay* relay : relays) {
    down = std::max(down, relay->down.bytes * 8 / kMeasureSeconds / 1000);
    up = std::max(up, relay->up.bytes * 8 / kMeasureSeconds / 1000);
    downDatagrams = std::max(downDatagrams, relay->down.datagrams / kMeasureSeconds);
    upDatagrams = std::max(upDatagrams, relay->up.datagrams / kMeasureSeconds);
  }
  // The busiest client of the run.
  state.counters["kbit_s_to_client"] = down;
  state.counters["kbit_s_to_server"] = up;
  state.counters["datagrams_s_to_client"] = downDatagrams;
  state.counters["datagrams_s_to_server"] = upDatagrams;
}

// Counts `kMeasureSeconds` of frames through the relays, after a warm-up.
inline void Measure(benchmark::State& state, const std::vector<UdpRelay*>& relays,
                    const std::function<void()>& frame, double warmUpSeconds = kWarmUpSeconds) {
  RunFrames(warmUpSeconds, frame);
  for (UdpRelay* relay : relays) relay->Reset();
  RunFrames(kMeasureSeconds, frame);
  Report(state, relays);
}

}  // namespace tamo::engine::wire
