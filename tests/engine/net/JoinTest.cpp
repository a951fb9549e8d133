#include "tests/engine/net/NetTestSupport.h"

namespace tamo::engine::nettest {
namespace {

TEST(NetworkJoin, HandshakeAdmitsClientsAndEachGetsItsOwnPlayerWithAuthority) {
  Session s;
  s.Join();
  EXPECT_EQ(s.host->Server().Connections().size(), 3u);  // the local client and two remote ones
  for (NetworkConnection* connection : s.host->Server().Connections()) {
    EXPECT_TRUE(connection->isReady);
    ASSERT_NE(connection->PlayerIdentity(), nullptr);
  }
  // Every device sees three players; exactly one of them is its own, with authority.
  std::vector<Device*> devices{s.host.get(), s.clients[0].get(), s.clients[1].get()};
  std::set<std::uint32_t> localIds;
  for (Device* device : devices) {
    int local = 0;
    for (TestPlayer* player : device->Players()) {
      EXPECT_NE(player->NetId(), 0u);
      EXPECT_TRUE(player->IsClient());
      EXPECT_EQ(player->IsLocalPlayer(), player->HasAuthority());
      if (player->IsLocalPlayer()) {
        ++local;
        localIds.insert(player->NetId());
        EXPECT_EQ(player->startedLocalPlayer, 1);
      }
    }
    EXPECT_EQ(local, 1);
  }
  EXPECT_EQ(localIds.size(), 3u);  // three different players
  // The host's objects exist once: the server's own copies are what its client sees.
  for (TestPlayer* player : s.host->Players()) EXPECT_TRUE(player->IsServer());
  for (auto& client : s.clients)
    for (TestPlayer* player : client->Players()) EXPECT_FALSE(player->IsServer());
  EXPECT_EQ(std::count(s.host->manager->events.begin(), s.host->manager->events.end(), "ClientConnect"), 1);
}

TEST(NetworkJoin, ClientOfAnotherProtocolVersionIsTurnedAway) {
  Session s(0);
  ASSERT_TRUE(s.host->manager->StartHost());
  s.Step(5);
  MemoryTransport rogue(s.network);
  ASSERT_TRUE(rogue.Connect("host:7777").Ok());
  HelloMessage hello;
  hello.protocolVersion = kNetProtocolVersion + 1;
  bool refused = false;
  for (int f = 0; f < 60 && !refused; ++f) {
    s.Step();
    rogue.Service(s.host->runtime.Clock().UnscaledTime());
    TransportEvent event;
    while (rogue.Poll(event)) {
      if (event.type == TransportEvent::Type::Connected) {
        NetWriter bytes = EncodeMessage(hello);
        (void)rogue.Send(event.connection, Channel::ReliableOrdered, bytes.Bytes());
      }
      if (event.type == TransportEvent::Type::Disconnected) {
        refused = true;
        EXPECT_EQ(event.reason, DisconnectReason::Closed) << DisconnectReasonName(event.reason);
      }
    }
  }
  EXPECT_TRUE(refused);
  EXPECT_EQ(s.host->log.Count("protocol version"), 1u);
  EXPECT_EQ(s.host->Server().Connections().size(), 1u);
}

TEST(NetworkJoin, SceneObjectsWaitInactiveOnClientsUntilTheServerSpawnsThem) {
  Session s(1);
  s.Join();
  TestDoor* hostDoor = s.host->Door();
  TestDoor* clientDoor = s.clients[0]->Door();
  ASSERT_NE(hostDoor, nullptr);
  ASSERT_NE(clientDoor, nullptr);
  EXPECT_NE(hostDoor->Identity()->SceneId(), 0u);
  EXPECT_EQ(hostDoor->Identity()->SceneId(), clientDoor->Identity()->SceneId());
  EXPECT_EQ(hostDoor->NetId(), clientDoor->NetId());
  EXPECT_TRUE(clientDoor->Owner().ActiveSelf());
  hostDoor->open = true;
  s.Step(10);
  EXPECT_TRUE(clientDoor->open.Get());

  // Taken off the network, the client's door waits inactive until it is spawned again.
  s.host->Server().Unspawn(&hostDoor->Owner());
  s.Step(5);
  EXPECT_FALSE(clientDoor->Owner().ActiveSelf());
  EXPECT_EQ(clientDoor->NetId(), 0u);
  EXPECT_TRUE(hostDoor->Owner().ActiveSelf());
  ASSERT_TRUE(s.host->Server().Spawn(&hostDoor->Owner()));
  s.Step(5);
  EXPECT_TRUE(clientDoor->Owner().ActiveSelf());
  EXPECT_EQ(clientDoor->NetId(), hostDoor->NetId());
}

}  // namespace
}  // namespace tamo::engine::nettest
