/*
 * Runs EnetTransport over real loopback UDP and checks what each endpoint's event log recorded.
 * Most tests make a server, join clients, act on one side and then wait for the effect on the
 * other, since packets need real time to arrive. One connection has two ids: Join returns the
 * server's, while clientIds holds the client's, and each is used only with its own side. Failures
 * of a running connection show up as disconnect reasons in the logs, while bad addresses are
 * reported directly in the result of Connect or Listen.
 */
#include <gtest/gtest.h>

#include "tests/engine/transport/EnetFixture.h"

namespace tamo::engine {
namespace {

using Type = TransportEvent::Type;

TEST_F(EnetTransportTest, ExchangesReliableAndUnreliableBothWays) {
  MakeServer();
  ConnectionId toClient = Join();
  ASSERT_TRUE(toClient);
  ConnectionId toServer = clientIds[0];
  Transport& client = *clients[0]->transport;
  // A joined connection is still Pending on the server; it is accepted before the server sends
  // anything to it.
  EXPECT_EQ(server.transport->State(toClient), ConnectionState::Pending);
  server.transport->Accept(toClient);
  EXPECT_NE(server.transport->RemoteAddress(toClient).find("127.0.0.1:"), std::string::npos);

  std::vector<std::string> sent;
  for (int i = 0; i < 50; ++i) {
    sent.push_back("r" + std::to_string(i));
    ASSERT_EQ(SendText(client, toServer, Channel::ReliableOrdered, sent.back()), SendResult::Sent);
  }
  ASSERT_EQ(SendText(*server.transport, toClient, Channel::ReliableOrdered, "reply"), SendResult::Sent);
  // Waits for the number of messages only, then compares the whole list, so a wrong order shows as
  // a readable mismatch instead of a wait that runs out.
  EXPECT_TRUE(WaitFor([&] { return server.log.Texts(Channel::ReliableOrdered).size() == sent.size(); }));
  EXPECT_EQ(server.log.Texts(Channel::ReliableOrdered), sent);
  EXPECT_TRUE(WaitFor([&] { return !clients[0]->log.Texts(Channel::ReliableOrdered).empty(); }));
  EXPECT_EQ(clients[0]->log.Texts(Channel::ReliableOrdered), std::vector<std::string>{"reply"});

  // Unreliable traffic may be lost even on loopback: keep sending until some gets through.
  EXPECT_TRUE(WaitFor([&] {
    SendText(client, toServer, Channel::Unreliable, "u");
    SendText(*server.transport, toClient, Channel::Unreliable, "v");
    return !server.log.Texts(Channel::Unreliable).empty() &&
           !clients[0]->log.Texts(Channel::Unreliable).empty();
  }));
  EXPECT_EQ(server.log.Texts(Channel::Unreliable).front(), "u");
  EXPECT_EQ(clients[0]->log.Texts(Channel::Unreliable).front(), "v");
}

TEST_F(EnetTransportTest, DisconnectIsSeenByTheOtherSide) {
  for (bool clientCloses : {true, false}) {
    SCOPED_TRACE(clientCloses ? "client closes" : "server closes");
    clients.clear();
    clientIds.clear();
    // The server's log outlives each round, so the first round's events would otherwise mix with
    // those of the second.
    server.log = {};
    MakeServer();
    ConnectionId toClient = Join();
    ASSERT_TRUE(toClient);
    ConnectionId toServer = clientIds.back();
    server.transport->Accept(toClient);
    EventLog& closerLog = clientCloses ? clients.back()->log : server.log;
    EventLog& otherLog = clientCloses ? server.log : clients.back()->log;
    Transport& closer = clientCloses ? *clients.back()->transport : *server.transport;
    // Each side must be asked with its own id. When the client closes, it closes toServer and the
    // server's log is searched for toClient; when the server closes, the two swap.
    ConnectionId closing = clientCloses ? toServer : toClient;
    ConnectionId other = clientCloses ? toClient : toServer;

    ASSERT_EQ(SendText(closer, closing, Channel::ReliableOrdered, "last words"), SendResult::Sent);
    closer.Disconnect(closing);
    // Drained with no wait in between, so the local ClosedLocally event must already be queued
    // when Disconnect returns.
    closerLog.Drain(closer);
    EXPECT_EQ(closerLog.Disconnects(closing), std::vector<DisconnectReason>{DisconnectReason::ClosedLocally});
    EXPECT_TRUE(WaitFor([&] { return !otherLog.Disconnects(other).empty(); }));
    EXPECT_EQ(otherLog.Disconnects(other), std::vector<DisconnectReason>{DisconnectReason::Closed});
    // The text was sent just before the close, so finding it here shows that Disconnect lets
    // reliable data already sent go out first.
    EXPECT_EQ(otherLog.Texts(Channel::ReliableOrdered), std::vector<std::string>{"last words"});
  }
}

TEST_F(EnetTransportTest, ExtraClientIsRefusedWithFull) {
  TransportSettings settings;
  settings.maxConnections = 2;
  MakeServer(settings);
  ASSERT_TRUE(Join());
  ASSERT_TRUE(Join());
  // AddClient is used in place of Join because this third connection is not meant to come up: the
  // limit of 2 is already used.
  Endpoint& extra = AddClient();
  ConnectionId id = clientIds.back();
  EXPECT_TRUE(WaitFor([&] { return !extra.log.Disconnects(id).empty(); }));
  EXPECT_EQ(extra.log.Disconnects(id), std::vector<DisconnectReason>{DisconnectReason::Full});
  EXPECT_TRUE(extra.log.Connected().empty());
  EXPECT_EQ(server.log.Connected().size(), 2u);
  EXPECT_EQ(captured.Count("refused a connection from 127.0.0.1"), 1u);
}

// The limit belongs to each transport, not to the connection. A message of 1001 bytes is one over
// the server's 1000 but within the client's 1100, so the server refuses to send it, while the
// client sends it and the server drops it on arrival.
TEST_F(EnetTransportTest, MessageSizeLimitHoldsOnSendAndReceive) {
  TransportSettings small;
  small.maxMessageSize = 1000;
  TransportSettings large;
  large.maxMessageSize = 1100;
  MakeServer(small);
  ConnectionId toClient = Join(large);
  ASSERT_TRUE(toClient);
  std::vector<std::uint8_t> over(1001, 1);
  EXPECT_EQ(server.transport->Send(toClient, Channel::ReliableOrdered, over), SendResult::TooLarge);
  EXPECT_EQ(server.transport->Send(toClient, Channel::Unreliable, over), SendResult::TooLarge);

  // Slightly too big from a peer with a larger limit: dropped with a line, the connection goes on.
  Transport& client = *clients[0]->transport;
  EXPECT_EQ(client.Send(clientIds[0], Channel::ReliableOrdered, over), SendResult::Sent);
  ASSERT_EQ(SendText(client, clientIds[0], Channel::ReliableOrdered, "after"), SendResult::Sent);
  // "after" follows the big message on the same ordered channel, so once it is here the big one
  // has been dealt with and is not merely late.
  EXPECT_TRUE(WaitFor([&] { return !server.log.Texts(Channel::ReliableOrdered).empty(); }));
  EXPECT_EQ(server.log.Texts(Channel::ReliableOrdered), std::vector<std::string>{"after"});
  EXPECT_EQ(captured.Count("over the limit of 1000 bytes"), 1u);
}

TEST_F(EnetTransportTest, UnacceptedClientIsToldHandshakeTimeout) {
  TransportSettings settings;
  // Accept is never called below, so the connection stays Pending until this limit of 0.2 s ends
  // it.
  settings.handshakeSeconds = 0.2;
  MakeServer(settings);
  ConnectionId toClient = Join();
  ASSERT_TRUE(toClient);
  ConnectionId id = clientIds[0];
  EXPECT_TRUE(WaitFor([&] { return !clients[0]->log.Disconnects(id).empty(); }));
  EXPECT_EQ(clients[0]->log.Disconnects(id),
            std::vector<DisconnectReason>{DisconnectReason::HandshakeTimeout});
  EXPECT_EQ(server.log.Disconnects(toClient),
            std::vector<DisconnectReason>{DisconnectReason::HandshakeTimeout});
}

TEST_F(EnetTransportTest, ConnectingWhereNobodyListensTimesOut) {
  // A port that was just free: nobody answers there.
  std::string address;
  {
    // Port 0 lets the system choose a free port, and LocalAddress then tells which. The scope must
    // end before the connect below, because destroying probe is what gives the port up.
    EnetTransport probe;
    ASSERT_TRUE(probe.Listen("127.0.0.1:0").Ok());
    address = probe.LocalAddress();
  }
  TransportSettings settings;
  settings.timeoutSeconds = 0.3;
  clients.push_back(std::make_unique<Endpoint>());
  clients[0]->transport = std::make_unique<EnetTransport>(settings, &log);
  // Ok means only that the attempt has started. That nobody answers comes later, as a TimedOut
  // event after 0.3 s.
  TransportResult result = clients[0]->transport->Connect(address);
  ASSERT_TRUE(result.Ok()) << result.error;
  EXPECT_TRUE(WaitFor([&] { return !clients[0]->log.Disconnects(result.connection).empty(); }));
  EXPECT_EQ(clients[0]->log.Disconnects(result.connection),
            std::vector<DisconnectReason>{DisconnectReason::TimedOut});
}

TEST_F(EnetTransportTest, BadAddressesAndTakenPortsAreClearErrors) {
  EnetTransport transport;
  struct Case {
    const char* address;
    const char* error;
  };
  // Every address here fails inside Connect itself, with no service needed. "*:7777" has a valid
  // form but names no single host to connect to, and 70000 is above the highest port, 65535.
  for (const Case& c :
       {Case{"", "expected host:port"}, Case{"127.0.0.1", "expected host:port"},
        Case{"127.0.0.1:0", "port 0"}, Case{"127.0.0.1:70000", "port must be a number"},
        Case{"*:7777", "can only be listened at"}, Case{"no.such.host.invalid:7777", "unknown host"}}) {
    SCOPED_TRACE(c.address);
    TransportResult result = transport.Connect(c.address);
    EXPECT_FALSE(result.Ok());
    EXPECT_NE(result.error.find(c.error), std::string::npos) << result.error;
  }

  MakeServer();
  EnetTransport second;
  TransportResult taken = second.Listen(server.transport->LocalAddress());
  EXPECT_FALSE(taken.Ok());
  EXPECT_NE(taken.error.find("cannot listen at"), std::string::npos) << taken.error;
  // A failed Listen leaves the transport without an address.
  EXPECT_TRUE(second.LocalAddress().empty());
}

}  // namespace
}  // namespace tamo::engine
