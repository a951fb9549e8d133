/*
 * Checks the rules of a connection on the memory transport: connecting, accepting, sending,
 * closing, limits and time-outs. The fixture owns the network, a server and its clients, and moves
 * them all with one simulated clock, so nothing happens between steps except what a test calls
 * directly. Join connects a client and returns the client's id; the server's id for the same
 * connection is read from serverLog. A joined connection stays Pending on the server until the
 * test accepts it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/LogSink.h"
#include "engine/net/transport/MemoryTransport.h"
#include "tests/engine/transport/TransportTestSupport.h"

namespace tamo::engine {
namespace {

using testing::Bytes;
using testing::EventLog;
using testing::SendText;
using Type = TransportEvent::Type;

// A listening server and any number of clients on one memory network, stepped by hand.
class MemoryTransportTest : public ::testing::Test {
 protected:
  static constexpr double Frame = 1.0 / 60.0;

  // Can be called again within a test: the assignment destroys the previous server, which frees
  // "host" before the new one listens there.
  MemoryTransport& MakeServer(TransportSettings settings = {}) {
    server = std::make_unique<MemoryTransport>(network, settings, &log);
    EXPECT_TRUE(server->Listen("host").Ok());
    return *server;
  }
  // The client and its log are added together, so index i means the same client in both vectors.
  // The returned reference stays valid as the vector grows, because the transport itself is held
  // by pointer.
  MemoryTransport& AddClient(TransportSettings settings = {}) {
    clients.push_back(std::make_unique<MemoryTransport>(network, settings, &log));
    clientLogs.emplace_back();
    return *clients.back();
  }
  // Clients are serviced before the server. A request sent before a step therefore reaches the
  // server in that step, and the client sees the answer in the next one.
  void Step(double seconds = Frame) {
    now += seconds;
    for (size_t i = 0; i < clients.size(); ++i) {
      clients[i]->Service(now);
      clientLogs[i].Drain(*clients[i]);
    }
    if (server) {
      server->Service(now);
      serverLog.Drain(*server);
    }
  }
  void StepFor(double seconds) {
    // The small margin absorbs rounding in the summed frames. For 0.1 s that is 6 frames; without
    // it, a sum just short of the end could add a seventh.
    for (double end = now + seconds; now < end - 1e-9;) Step();
  }
  // Connects a new client and lets the handshake finish; returns the client's connection id.
  ConnectionId Join(TransportSettings settings = {}) {
    MemoryTransport& client = AddClient(settings);
    TransportResult result = client.Connect("host");
    EXPECT_TRUE(result.Ok()) << result.error;
    // Six frames, while a handshake without delay needs about two.
    StepFor(0.1);
    return result.connection;
  }

  LogSink log;
  LogCapture captured{log};
  // Declared before the transports so that it is destroyed after them, as they refer to it. The
  // fixed seed keeps runs repeatable.
  MemoryNetwork network{42};
  std::unique_ptr<MemoryTransport> server;
  std::vector<std::unique_ptr<MemoryTransport>> clients;
  EventLog serverLog;
  std::vector<EventLog> clientLogs;
  double now = 0;
};

TEST_F(MemoryTransportTest, ConnectsAndCarriesBothChannelsBothWays) {
  MakeServer();
  ConnectionId toServer = Join();
  ASSERT_EQ(clientLogs[0].Connected(), std::vector<ConnectionId>{toServer});
  ASSERT_EQ(serverLog.Connected().size(), 1u);
  ConnectionId toClient = serverLog.Connected()[0];
  EXPECT_EQ(server->State(toClient), ConnectionState::Pending);
  // The client already counts as connected while the server's side is still Pending.
  EXPECT_EQ(clients[0]->State(toServer), ConnectionState::Connected);
  server->Accept(toClient);
  EXPECT_EQ(server->State(toClient), ConnectionState::Connected);

  EXPECT_EQ(SendText(*clients[0], toServer, Channel::ReliableOrdered, "hello"), SendResult::Sent);
  EXPECT_EQ(SendText(*clients[0], toServer, Channel::Unreliable, "position"), SendResult::Sent);
  EXPECT_EQ(SendText(*server, toClient, Channel::ReliableOrdered, "welcome"), SendResult::Sent);
  EXPECT_EQ(SendText(*server, toClient, Channel::Unreliable, "state"), SendResult::Sent);
  // One step is enough for both directions, since all four messages were sent before it and the
  // link has no delay.
  Step();

  EXPECT_EQ(serverLog.Texts(Channel::ReliableOrdered), std::vector<std::string>{"hello"});
  EXPECT_EQ(serverLog.Texts(Channel::Unreliable), std::vector<std::string>{"position"});
  EXPECT_EQ(clientLogs[0].Texts(Channel::ReliableOrdered), std::vector<std::string>{"welcome"});
  EXPECT_EQ(clientLogs[0].Texts(Channel::Unreliable), std::vector<std::string>{"state"});
  // Data events on the server carry the server's own id for the connection, not the client's.
  for (const TransportEvent* data : serverLog.Of(Type::Data)) EXPECT_EQ(data->connection, toClient);
}

TEST_F(MemoryTransportTest, SendNeedsAConnectedConnection) {
  MakeServer();
  MemoryTransport& client = AddClient();
  ConnectionId id = client.Connect("host").connection;
  // No step has run since Connect, so the attempt is still open. A known id that is not yet
  // connected gives NotConnected, while an id never handed out, or an empty one, gives
  // UnknownConnection.
  EXPECT_EQ(client.State(id), ConnectionState::Connecting);
  EXPECT_EQ(SendText(client, id, Channel::ReliableOrdered, "early"), SendResult::NotConnected);
  EXPECT_EQ(SendText(client, ConnectionId{999}, Channel::ReliableOrdered, "x"),
            SendResult::UnknownConnection);
  EXPECT_EQ(SendText(client, ConnectionId{}, Channel::Unreliable, "x"), SendResult::UnknownConnection);
}

TEST_F(MemoryTransportTest, DisconnectEitherWayIsSeenOnceOnBothSides) {
  for (bool clientCloses : {true, false}) {
    SCOPED_TRACE(clientCloses ? "client closes" : "server closes");
    MakeServer();
    clients.clear();
    clientLogs.clear();
    // Cleared so that at(0) below finds this round's connection and not the one from the round
    // before.
    serverLog = {};
    ConnectionId toServer = Join();
    ConnectionId toClient = serverLog.Connected().at(0);
    server->Accept(toClient);

    // Reliable data sent just before closing still arrives before the close.
    Transport& closer = clientCloses ? static_cast<Transport&>(*clients[0]) : *server;
    ConnectionId closing = clientCloses ? toServer : toClient;
    EXPECT_EQ(SendText(closer, closing, Channel::ReliableOrdered, "bye"), SendResult::Sent);
    closer.Disconnect(closing);
    // The closing side forgets the id at once, without a step, so a later send finds no such
    // connection.
    EXPECT_EQ(closer.State(closing), ConnectionState::None);
    EXPECT_EQ(SendText(closer, closing, Channel::ReliableOrdered, "late"), SendResult::UnknownConnection);
    // Far longer than the close needs, so a second disconnect event would have time to appear and
    // fail the exact comparisons below.
    StepFor(1.0);

    EventLog& closerLog = clientCloses ? clientLogs[0] : serverLog;
    EventLog& otherLog = clientCloses ? serverLog : clientLogs[0];
    ConnectionId other = clientCloses ? toClient : toServer;
    EXPECT_EQ(closerLog.Disconnects(closing), std::vector<DisconnectReason>{DisconnectReason::ClosedLocally});
    EXPECT_EQ(otherLog.Disconnects(other), std::vector<DisconnectReason>{DisconnectReason::Closed});
    ASSERT_EQ(otherLog.Texts(Channel::ReliableOrdered), std::vector<std::string>{"bye"});
    // The close being the last event shows that "bye" was delivered before it.
    EXPECT_EQ(otherLog.events.back().type, Type::Disconnected);
  }
}

TEST_F(MemoryTransportTest, ConnectingWhereNobodyListensIsRefused) {
  MemoryTransport& client = AddClient();
  TransportResult result = client.Connect("nobody");
  // Connecting to an unused name still starts an attempt; the refusal arrives as an event in the
  // next step.
  ASSERT_TRUE(result.Ok());
  Step();
  EXPECT_EQ(clientLogs[0].Disconnects(result.connection),
            std::vector<DisconnectReason>{DisconnectReason::Refused});
  EXPECT_TRUE(clientLogs[0].Connected().empty());
}

TEST_F(MemoryTransportTest, AddressProblemsAreClearErrors) {
  MakeServer();
  MemoryTransport& other = AddClient();
  TransportResult taken = other.Listen("host");
  EXPECT_FALSE(taken.Ok());
  EXPECT_NE(taken.error.find("in use"), std::string::npos) << taken.error;
  EXPECT_FALSE(other.Listen("").Ok());
  EXPECT_FALSE(other.Connect("").Ok());
  // A transport listens at one address only, so even a free name is refused here.
  TransportResult twice = server->Listen("second");
  EXPECT_NE(twice.error.find("already listening"), std::string::npos) << twice.error;
}

TEST_F(MemoryTransportTest, ServerBeyondItsLimitRefusesWithFull) {
  TransportSettings settings;
  settings.maxConnections = 2;
  MakeServer(settings);
  ConnectionId first = Join();
  Join();
  ConnectionId third = Join();
  EXPECT_EQ(serverLog.Connected().size(), 2u);
  EXPECT_EQ(clientLogs[2].Disconnects(third), std::vector<DisconnectReason>{DisconnectReason::Full});
  EXPECT_TRUE(clientLogs[2].Connected().empty());
  EXPECT_EQ(captured.Count("refused a connection"), 1u);

  // A freed place can be taken again.
  clients[0]->Disconnect(first);
  // The server has to hear of the close before the next client tries, or both places would still
  // be taken.
  StepFor(0.1);
  ConnectionId fourth = Join();
  EXPECT_EQ(clientLogs[3].Connected(), std::vector<ConnectionId>{fourth});
  // The log counts connections ever made, 2 and then 1 more, though only two are open now.
  EXPECT_EQ(serverLog.Connected().size(), 3u);
}

TEST_F(MemoryTransportTest, SilentLinkTimesOutOnBothSidesIdleOneDoesNot) {
  TransportSettings settings;
  settings.timeoutSeconds = 2.0;
  MakeServer(settings);
  ConnectionId quiet = Join(settings);
  ConnectionId cut = Join(settings);
  // Both are accepted so that the handshake limit cannot end them and only the time-out is at
  // work.
  for (ConnectionId id : serverLog.Connected()) server->Accept(id);
  ConnectionId cutOnServer = serverLog.Connected().at(1);

  LinkConditions dead;
  dead.loss = 1.0;
  // Total loss on the second client's link alone; the first client shares the server and serves as
  // the comparison.
  network.SetLinkConditions(*server, *clients[1], dead);
  // 1.9 s after the cut is still within the limit of 2.0 s; the further 0.2 s makes 2.1 s and
  // passes it.
  StepFor(1.9);
  EXPECT_EQ(clients[1]->State(cut), ConnectionState::Connected);
  StepFor(0.2);
  EXPECT_EQ(clientLogs[1].Disconnects(cut), std::vector<DisconnectReason>{DisconnectReason::TimedOut});
  EXPECT_EQ(serverLog.Disconnects(cutOnServer), std::vector<DisconnectReason>{DisconnectReason::TimedOut});

  // Keep-alives hold an idle connection open well past the time-out.
  StepFor(6.0);
  EXPECT_EQ(clients[0]->State(quiet), ConnectionState::Connected);
  EXPECT_TRUE(clientLogs[0].Disconnects(quiet).empty());
}

TEST_F(MemoryTransportTest, ConnectAttemptNobodyAnswersTimesOut) {
  TransportSettings settings;
  settings.timeoutSeconds = 1.0;
  MakeServer();
  MemoryTransport& client = AddClient(settings);
  LinkConditions dead;
  dead.loss = 1.0;
  // Set before Connect, so even the first request is lost. The server exists but is never heard,
  // which gives TimedOut, unlike the Refused that an unused name gives.
  network.SetLinkConditions(*server, client, dead);
  ConnectionId id = client.Connect("host").connection;
  StepFor(1.1);
  EXPECT_EQ(clientLogs[0].Disconnects(id), std::vector<DisconnectReason>{DisconnectReason::TimedOut});
}

TEST_F(MemoryTransportTest, UnacceptedConnectionEndsWithHandshakeTimeout) {
  TransportSettings settings;
  settings.handshakeSeconds = 3.0;
  MakeServer(settings);
  ConnectionId ignored = Join();
  ConnectionId accepted = Join();
  ConnectionId acceptedOnServer = serverLog.Connected().at(1);
  ConnectionId ignoredOnServer = serverLog.Connected().at(0);
  // The two joins took 0.1 s each, so the clock goes from 0.2 to 2.2 s here, still short of the 3
  // s limit for both. The next 1.2 s lead to 3.4 s, past the limit for both, yet only the one not
  // accepted may end.
  StepFor(2.0);
  server->Accept(acceptedOnServer);
  EXPECT_EQ(clients[0]->State(ignored), ConnectionState::Connected);
  StepFor(1.2);
  EXPECT_EQ(serverLog.Disconnects(ignoredOnServer),
            std::vector<DisconnectReason>{DisconnectReason::HandshakeTimeout});
  EXPECT_EQ(clientLogs[0].Disconnects(ignored),
            std::vector<DisconnectReason>{DisconnectReason::HandshakeTimeout});
  // Shows that accepting lifts the handshake limit for good and does not just put it off.
  StepFor(5.0);
  EXPECT_EQ(clients[1]->State(accepted), ConnectionState::Connected);
}

TEST_F(MemoryTransportTest, MessageSizeLimitHoldsOnSendAndReceive) {
  TransportSettings small;
  small.maxMessageSize = 100;
  TransportSettings large;
  large.maxMessageSize = 1000;
  MakeServer(small);
  ConnectionId id = Join(large);

  std::vector<std::uint8_t> fits(100, 7);
  std::vector<std::uint8_t> over(101, 7);
  // The limit is inclusive: 101 bytes are refused and exactly 100 are sent.
  EXPECT_EQ(server->Send(serverLog.Connected().at(0), Channel::ReliableOrdered, over), SendResult::TooLarge);
  EXPECT_EQ(server->Send(serverLog.Connected().at(0), Channel::ReliableOrdered, fits), SendResult::Sent);

  // A peer with a larger limit gets its big message dropped here, and the connection goes on.
  EXPECT_EQ(clients[0]->Send(id, Channel::ReliableOrdered, over), SendResult::Sent);
  EXPECT_EQ(clients[0]->Send(id, Channel::Unreliable, over), SendResult::Sent);
  EXPECT_EQ(SendText(*clients[0], id, Channel::ReliableOrdered, "small"), SendResult::Sent);
  StepFor(0.1);
  EXPECT_EQ(serverLog.Texts(Channel::ReliableOrdered), std::vector<std::string>{"small"});
  EXPECT_TRUE(serverLog.Texts(Channel::Unreliable).empty());
  // One line for each dropped message, one from each channel.
  EXPECT_EQ(captured.Count("over the limit of 100 bytes"), 2u);
  // Only the message of 100 bytes arrives, so the refused one never left the server.
  ASSERT_EQ(clientLogs[0].Of(Type::Data).size(), 1u);
  EXPECT_EQ(clientLogs[0].Of(Type::Data)[0]->bytes, fits);
}

TEST_F(MemoryTransportTest, CloseEndsEveryConnectionAndFreesTheAddress) {
  MakeServer();
  ConnectionId a = Join();
  ConnectionId b = Join();
  server->Close();
  // Close queues the events itself, so they are drained here before any step.
  serverLog.Drain(*server);
  EXPECT_EQ(serverLog.Of(Type::Disconnected).size(), 2u);
  for (const TransportEvent* event : serverLog.Of(Type::Disconnected))
    EXPECT_EQ(event->reason, DisconnectReason::ClosedLocally);
  StepFor(0.1);
  EXPECT_EQ(clientLogs[0].Disconnects(a), std::vector<DisconnectReason>{DisconnectReason::Closed});
  EXPECT_EQ(clientLogs[1].Disconnects(b), std::vector<DisconnectReason>{DisconnectReason::Closed});
  // The address is given up by Close, not by destruction: another transport can listen at "host"
  // while this object still exists.
  EXPECT_EQ(server->LocalAddress(), "");

  MemoryTransport other(network);
  EXPECT_TRUE(other.Listen("host").Ok());
}

TEST_F(MemoryTransportTest, DestroyedServerIsSeenAsClosed) {
  MakeServer();
  ConnectionId id = Join();
  server.reset();
  // Step skips the missing server, so the client learns of the close only through what the network
  // still carried.
  StepFor(0.1);
  EXPECT_EQ(clientLogs[0].Disconnects(id), std::vector<DisconnectReason>{DisconnectReason::Closed});
  // Nothing stays queued in the network for the server that is gone.
  EXPECT_EQ(network.InFlight(), 0u);
}

}  // namespace
}  // namespace tamo::engine
