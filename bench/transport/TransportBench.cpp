/*
 * Measures message delivery through two transports: batches of 1 KB messages over an in-memory
 * network, and single 32-byte round trips over ENet loopback. Both benchmarks connect a client and
 * accept it on the server before the timed loop, then repeatedly send, service both ends and drain
 * events. Service is handed its time explicitly: the memory case steps a simulated clock, while
 * the ENet case passes real time. A failed step calls SkipWithError, so it is reported as an error
 * and not as a timing.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/net/transport/EnetTransport.h"
#include "engine/net/transport/MemoryTransport.h"

namespace tamo::engine {
namespace {

double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Adds one for each Data event, as the comparison converts to 0 or 1, and discards other events.
// The benchmarks therefore look for Connected in their own Poll loops before they call this.
void Drain(Transport& transport, int& data) {
  TransportEvent event;
  while (transport.Poll(event)) data += event.type == TransportEvent::Type::Data;
}

// Services both ends until `done` holds or two seconds pass; false on the latter.
template <typename Done>
bool PumpUntil(Transport& a, Transport& b, int& aData, int& bData, Done done, bool realTime, double& now) {
  for (double end = Seconds() + 2; Seconds() < end;) {
    now = realTime ? Seconds() : now + 1.0 / 60.0;
    a.Service(now);
    b.Service(now);
    Drain(a, aData);
    Drain(b, bData);
    // Tested only after both ends were serviced and drained, so a call does at least one full
    // round.
    if (done()) return true;
  }
  return false;
}

// 1 KB messages from a client to a server over a clean memory link: 64 sent, then one service.
void BM_MemoryTransport1KB(benchmark::State& state) {
  auto channel = static_cast<Channel>(state.range(0));
  MemoryNetwork network;
  MemoryTransport server(network);
  MemoryTransport client(network);
  if (!server.Listen("host").Ok()) {
    state.SkipWithError("could not listen");
    return;
  }
  ConnectionId id = client.Connect("host").connection;
  double now = 0;
  // Ten simulated frames, about 0.17 s, for the handshake. Server events stay queued until the
  // loop below accepts the connection.
  for (int frame = 0; frame < 10; ++frame) {
    now += 1.0 / 60.0;
    client.Service(now);
    server.Service(now);
  }
  TransportEvent event;
  while (server.Poll(event)) {
    if (event.type == TransportEvent::Type::Connected) server.Accept(event.connection);
  }
  if (client.State(id) != ConnectionState::Connected) {
    state.SkipWithError("memory client did not connect");
    return;
  }
  int serverData = 0;
  std::vector<std::uint8_t> message(1024, 0x5a);
  constexpr int Batch = 64;
  for (auto _ : state) {
    for (int i = 0; i < Batch; ++i) {
      if (client.Send(id, channel, message) != SendResult::Sent) {
        state.SkipWithError("send failed");
        return;
      }
    }
    now += 1.0 / 60.0;
    client.Service(now);
    server.Service(now);
    Drain(server, serverData);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * Batch);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * Batch * 1024);
  // Nothing is serviced after the loop, so a message still in transit counts as missing, on the
  // unreliable channel too. After 100 iterations exactly 6400 are expected.
  if (serverData != static_cast<std::int64_t>(state.iterations()) * Batch) {
    state.SkipWithError("messages went missing");
  }
}
BENCHMARK(BM_MemoryTransport1KB)
    ->Arg(static_cast<int>(Channel::ReliableOrdered))
    ->Arg(static_cast<int>(Channel::Unreliable));

// One small reliable message from client to server over ENet on 127.0.0.1 and its echo back.
void BM_EnetLoopbackRoundTrip(benchmark::State& state) {
  EnetTransport server;
  EnetTransport client;
  // Port 0 lets the system pick a free port; the client learns the real one from LocalAddress.
  if (!server.Listen("127.0.0.1:0").Ok()) {
    state.SkipWithError("could not listen on 127.0.0.1");
    return;
  }
  ConnectionId toServer = client.Connect(server.LocalAddress()).connection;
  ConnectionId toClient;
  int serverData = 0;
  int clientData = 0;
  double now = 0;
  // Polls the server as a side effect, to capture its own id for this connection, which the echo
  // needs.
  auto connected = [&] {
    TransportEvent event;
    while (server.Poll(event)) {
      if (event.type == TransportEvent::Type::Connected) toClient = event.connection;
    }
    return client.State(toServer) == ConnectionState::Connected && toClient;
  };
  for (double end = Seconds() + 2; !connected() && Seconds() < end;) {
    now = Seconds();
    client.Service(now);
    server.Service(now);
  }
  if (!toClient) {
    state.SkipWithError("ENet client did not connect");
    return;
  }
  server.Accept(toClient);
  std::vector<std::uint8_t> message(32, 1);
  for (auto _ : state) {
    // The counters keep growing across iterations, so each wait looks for a rise above these
    // snapshots.
    int serverBefore = serverData;
    int clientBefore = clientData;
    client.Send(toServer, Channel::ReliableOrdered, message);
    client.Flush();
    if (!PumpUntil(
            client, server, clientData, serverData, [&] { return serverData > serverBefore; }, true, now)) {
      state.SkipWithError("message did not arrive");
      return;
    }
    server.Send(toClient, Channel::ReliableOrdered, message);
    server.Flush();
    if (!PumpUntil(
            client, server, clientData, serverData, [&] { return clientData > clientBefore; }, true, now)) {
      state.SkipWithError("echo did not arrive");
      return;
    }
  }
}
BENCHMARK(BM_EnetLoopbackRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamo::engine
