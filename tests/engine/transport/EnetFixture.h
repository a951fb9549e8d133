#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/LogSink.h"
#include "engine/net/transport/EnetTransport.h"
#include "tests/engine/transport/TransportTestSupport.h"

namespace tamo::engine {

using testing::EventLog;
using testing::SendText;

// Real UDP on 127.0.0.1. Waits are bounded polling loops: they check what happened, never how fast.
class EnetTransportTest : public ::testing::Test {
 protected:
  struct Endpoint {
    std::unique_ptr<EnetTransport> transport;
    EventLog log;
    bool silent = false;  // not serviced: to the others it looks dead
  };

  Endpoint& MakeServer(TransportSettings settings = {}) {
    server.transport = std::make_unique<EnetTransport>(settings, &log);
    TransportResult result = server.transport->Listen("127.0.0.1:0");
    EXPECT_TRUE(result.Ok()) << result.error;
    return server;
  }
  // A client that has started connecting to the server; its id is `clientIds.back()`.
  Endpoint& AddClient(TransportSettings settings = {}) {
    clients.push_back(std::make_unique<Endpoint>());
    clients.back()->transport = std::make_unique<EnetTransport>(settings, &log);
    TransportResult result = clients.back()->transport->Connect(server.transport->LocalAddress());
    EXPECT_TRUE(result.Ok()) << result.error;
    clientIds.push_back(result.connection);
    return *clients.back();
  }
  static double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  void ServiceAll() {
    double now = Seconds();
    for (Endpoint* endpoint : Endpoints()) {
      if (endpoint->silent) continue;
      endpoint->transport->Service(now);
      endpoint->log.Drain(*endpoint->transport);
    }
  }
  // Services every endpoint until `done` holds; false after `limit` seconds.
  bool WaitFor(const std::function<bool()>& done, double limit = 5.0) {
    for (double end = Seconds() + limit; Seconds() < end;) {
      ServiceAll();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::duration<double>(frameSeconds));
    }
    return done();
  }
  // Connects a client and waits until both sides report it; returns the server's id for it.
  ConnectionId Join(TransportSettings settings = {}) {
    size_t before = server.log.Connected().size();
    Endpoint& client = AddClient(settings);
    ConnectionId id = clientIds.back();
    bool joined = WaitFor([&] {
      return client.transport->State(id) == ConnectionState::Connected &&
             server.log.Connected().size() > before;
    });
    EXPECT_TRUE(joined) << "client did not connect to " << server.transport->LocalAddress();
    return joined ? server.log.Connected().back() : ConnectionId{};
  }
  // Services every endpoint for `seconds`.
  void ServiceFor(double seconds) {
    WaitFor([] { return false; }, seconds);
  }
  std::vector<Endpoint*> Endpoints() {
    std::vector<Endpoint*> all;
    if (server.transport) all.push_back(&server);
    for (auto& client : clients) all.push_back(client.get());
    return all;
  }

  // Time between two services of every endpoint; a game services once a frame.
  double frameSeconds = 0.001;
  LogSink log;
  LogCapture captured{log};
  Endpoint server;
  std::vector<std::unique_ptr<Endpoint>> clients;
  std::vector<ConnectionId> clientIds;
};

}  // namespace tamo::engine
