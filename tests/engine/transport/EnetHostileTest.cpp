// A host on real UDP on 127.0.0.1 against what a hostile peer sends: garbage of every shape,
// half-open connection attempts, peers that go silent. Floods run at rates that starve or lock
// out an unguarded host within a second or two.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <random>

#include "engine/net/transport/EnetCookie.h"
#include "engine/net/transport/HostPort.h"
#include "tests/engine/transport/EnetFixture.h"
#include "tools/flood/Flood.h"

namespace tamo::engine {
namespace {

using tools::Flooder;
using tools::FloodPlan;
using tools::FloodShape;

class EnetHostileTest : public EnetTransportTest {
 protected:
  void StartFlood(FloodShape shape, double rate, int sources = 1) {
    FloodPlan plan;
    plan.target = server.transport->LocalAddress();
    plan.shape = shape;
    plan.rate = rate;
    plan.sources = sources;
    std::string error = flooder.Start(plan);
    ASSERT_TRUE(error.empty()) << error;
  }
  // Joins a player and admits it, as the layer above does after its hello.
  ConnectionId JoinAndAccept(TransportSettings settings = {}) {
    ConnectionId id = Join(settings);
    if (id) server.transport->Accept(id);
    return id;
  }

  Flooder flooder;
};

TEST_F(EnetHostileTest, GarbageFloodLeavesPlayersConnectedAndJoinsWorking) {
  frameSeconds = 1.0 / 60;  // a game's frame: the flood piles up between two services
  for (FloodShape shape : {FloodShape::Empty, FloodShape::Random, FloodShape::EnetShaped,
                           FloodShape::Truncated, FloodShape::Oversized, FloodShape::Mixed}) {
    SCOPED_TRACE(tools::FloodShapeName(shape));
    clients.clear();
    clientIds.clear();
    server.log = {};
    // A short time-out, so a player the flood starves is dropped within the test.
    TransportSettings settings;
    settings.timeoutSeconds = 1.0;
    MakeServer(settings);
    ConnectionId joined = JoinAndAccept(settings);
    ASSERT_TRUE(joined);
    size_t reportsBefore = captured.Count("datagrams in the last");
    StartFlood(shape, 50000);
    ServiceFor(1.5);
    ConnectionId late = JoinAndAccept(settings);
    EXPECT_TRUE(late) << "no player could join during the flood";
    EXPECT_EQ(SendText(*clients[0]->transport, clientIds[0], Channel::ReliableOrdered, "still here"),
              SendResult::Sent);
    EXPECT_TRUE(WaitFor([&] { return !server.log.Texts(Channel::ReliableOrdered).empty(); }, 2.0));
    flooder.Stop();
    EXPECT_TRUE(server.log.Disconnects(joined).empty()) << "the joined player was dropped";
    EXPECT_TRUE(clients[0]->log.Disconnects(clientIds[0]).empty());
    EXPECT_GT(flooder.Sent(), 5000u);  // the flood ran, even on a slow machine
    EXPECT_GT(server.transport->Stats().datagramsDiscarded, 0u);
    // Counted in a line a second at most, not a line a datagram.
    size_t reports = captured.Count("datagrams in the last") - reportsBefore;
    EXPECT_GE(reports, 1u);
    EXPECT_LE(reports, 6u);
  }
}

TEST_F(EnetHostileTest, HalfOpenFloodDoesNotLockPlayersOut) {
  // From the players' own address (the per-address cap) and from many (the peer table).
  for (int sources : {1, 64}) {
    SCOPED_TRACE(std::to_string(sources) + " source addresses");
    clients.clear();
    clientIds.clear();
    server.log = {};
    MakeServer();
    StartFlood(FloodShape::Connect, 1000, sources);
    ServiceFor(1.0);
    EXPECT_TRUE(JoinAndAccept()) << "a player could not join within 5 s";
    EXPECT_TRUE(JoinAndAccept()) << "a second player could not join within 5 s";
    flooder.Stop();
    EXPECT_EQ(server.log.Connected().size(), 2u);
    // The attempts were answered with a cookie each and given no peer slot.
    EXPECT_GT(server.transport->Stats().attemptsChallenged, 500u);
    EXPECT_EQ(server.transport->PeersInUse(), 2u);
  }
}

// A raw socket that answers the cookie challenge as our client does, then never finishes ENet's
// handshake: it gets a peer slot, which is freed at the handshake limit.
TEST_F(EnetHostileTest, ProvenAttemptThatStopsHalfWayIsFreedAtTheHandshakeLimit) {
  TransportSettings settings;
  settings.handshakeSeconds = 0.3;
  MakeServer(settings);
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string error;
  std::optional<HostPort> listening = ParseHostPort(server.transport->LocalAddress(), false, error);
  ASSERT_TRUE(listening) << error;
  to.sin_port = htons(listening->port);
  std::mt19937 random(7);
  auto send = [&](const std::vector<std::uint8_t>& datagram) {
    sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  };
  std::array<std::uint8_t, 4096> received{};
  ssize_t size = -1;
  auto receive = [&] {
    size = recv(fd, received.data(), received.size(), 0);
    return size >= 0;
  };

  send(tools::ConnectDatagram(random));
  ASSERT_TRUE(WaitFor(receive, 2.0));
  std::optional<std::uint32_t> cookie = ReadChallenge(std::span(received.data(), static_cast<size_t>(size)));
  ASSERT_TRUE(cookie) << "the first attempt was not answered with a challenge";
  EXPECT_EQ(server.transport->PeersInUse(), 0u);
  EXPECT_EQ(server.transport->Stats().attemptsChallenged, 1u);

  send(tools::ConnectDatagram(random, *cookie));
  ASSERT_TRUE(WaitFor(receive, 2.0));  // ENet's answer to the attempt, never acknowledged
  EXPECT_FALSE(ReadChallenge(std::span(received.data(), static_cast<size_t>(size))));
  EXPECT_EQ(server.transport->PeersInUse(), 1u);
  EXPECT_TRUE(WaitFor([&] { return server.transport->PeersInUse() == 0; }, 2.0));
  EXPECT_EQ(server.transport->Stats().stalePeersFreed, 1u);
  EXPECT_TRUE(server.log.Connected().empty());
  close(fd);
}

TEST_F(EnetHostileTest, SilentPeersFreeTheirSlotsAtTheHandshakeLimit) {
  // Peers that finish ENet's handshake but never say the game's hello, then go quiet: as many as
  // one address may hold. Once the handshake limit drops them, a player from there joins at once.
  TransportSettings settings;
  settings.handshakeSeconds = 0.3;
  MakeServer(settings);
  std::vector<ConnectionId> silent;
  for (int i = 0; i < settings.maxConnectionsPerAddress; ++i) {
    silent.push_back(Join());
    ASSERT_TRUE(silent.back());
    clients.back()->silent = true;
  }
  EXPECT_TRUE(WaitFor([&] {
    for (ConnectionId id : silent) {
      if (server.log.Disconnects(id).empty()) return false;
    }
    return true;
  }));
  EXPECT_TRUE(JoinAndAccept()) << "the silent peers still hold their slots";
  EXPECT_EQ(server.transport->PeersInUse(), 1u);
}

TEST_F(EnetHostileTest, DeadPeerIsNoticedAtTheTimeout) {
  for (bool serverDies : {false, true}) {
    SCOPED_TRACE(serverDies ? "the server dies" : "the client dies");
    clients.clear();
    clientIds.clear();
    server.log = {};
    server.silent = false;
    TransportSettings settings;
    settings.timeoutSeconds = 2.0;
    MakeServer(settings);
    ConnectionId toClient = JoinAndAccept(settings);
    ASSERT_TRUE(toClient);
    ServiceFor(0.5);  // past the first keep-alives, as in a running match
    Endpoint& dead = serverDies ? server : *clients[0];
    EventLog& survivor = serverDies ? clients[0]->log : server.log;
    ConnectionId watched = serverDies ? clientIds[0] : toClient;
    dead.silent = true;
    double silencedAt = Seconds();
    ASSERT_TRUE(WaitFor([&] { return !survivor.Disconnects(watched).empty(); }, 10.0));
    double waited = Seconds() - silencedAt;
    EXPECT_EQ(survivor.Disconnects(watched), std::vector<DisconnectReason>{DisconnectReason::TimedOut});
    // Heard last at most one keep-alive before going quiet; noticed within a few frames of the limit.
    EXPECT_GT(waited, settings.timeoutSeconds - 0.6);
    EXPECT_LT(waited, settings.timeoutSeconds + 0.3);
  }
}

}  // namespace
}  // namespace tamo::engine
