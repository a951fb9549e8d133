/*
 * Runs a host and its clients in one process over an in-memory network and checks who is admitted,
 * who is turned away and what each device holds afterwards. Most of the work goes through a
 * Session stepped frame by frame, with host state then compared to client state. Two tests also
 * put a bare MemoryTransport on the same network to play a peer that breaks the handshake; it
 * belongs to no Device, so the test has to service and poll it itself after each step. A change on
 * one side shows on the other only after frames have run, so checks come after a step or a bounded
 * loop.
 */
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
  // A set drops duplicates, so two devices claiming the same player would leave fewer than three
  // ids at the end.
  std::set<std::uint32_t> localIds;
  for (Device* device : devices) {
    int local = 0;
    for (TestPlayer* player : device->Players()) {
      EXPECT_NE(player->NetId(), 0u);
      EXPECT_TRUE(player->IsClient());
      // Holds for the host as well: being the server does not make it report authority over the
      // clients' players.
      EXPECT_EQ(player->IsLocalPlayer(), player->HasAuthority());
      if (player->IsLocalPlayer()) {
        ++local;
        localIds.insert(player->NetId());
        // Exactly one catches both a callback that never came and one that came twice.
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
  // The host is server and client at once, so its manager hears of its own client connecting,
  // once, and not again for each remote client.
  EXPECT_EQ(std::count(s.host->manager->events.begin(), s.host->manager->events.end(), "ClientConnect"), 1);
}

TEST(NetworkJoin, ClientOfAnotherProtocolVersionIsTurnedAway) {
  // No ordinary clients, so the one connection counted at the end can only be the host's own.
  Session s(0);
  ASSERT_TRUE(s.host->manager->StartHost());
  s.Step(5);
  MemoryTransport rogue(s.network);
  ASSERT_TRUE(rogue.Connect("host:7777").Ok());
  HelloMessage hello;
  hello.protocolVersion = kNetProtocolVersion + 1;
  bool refused = false;
  // At most 60 frames, one second of test time: a refusal that never comes fails the check below
  // instead of hanging the test.
  for (int f = 0; f < 60 && !refused; ++f) {
    s.Step();
    rogue.Service(s.host->runtime.Clock().UnscaledTime());
    TransportEvent event;
    while (rogue.Poll(event)) {
      // The hello waits for this event because the event carries the connection to send on.
      if (event.type == TransportEvent::Type::Connected) {
        NetWriter bytes = EncodeMessage(hello);
        (void)rogue.Send(event.connection, Channel::ReliableOrdered, bytes.Bytes());
      }
      if (event.type == TransportEvent::Type::Disconnected) {
        refused = true;
        // Closed, not HandshakeTimeout: the server must turn the peer away by decision, not by
        // letting its time run out.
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
  // The two doors are separate objects, each built by its own device from the same scene. The
  // scene id is the same on both from the build, while the net id belongs to the spawn and goes
  // back to 0 on the client when the door is unspawned below.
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
  // Unspawning leaves the server's own door active, so the same object can be spawned again in the
  // next step.
  EXPECT_TRUE(hostDoor->Owner().ActiveSelf());
  ASSERT_TRUE(s.host->Server().Spawn(&hostDoor->Owner()));
  s.Step(5);
  EXPECT_TRUE(clientDoor->Owner().ActiveSelf());
  // Compared with the host's present id, not the earlier one: a respawn is free to give a new
  // number.
  EXPECT_EQ(clientDoor->NetId(), hostDoor->NetId());
}

}  // namespace
}  // namespace tamo::engine::nettest

namespace tamo::engine::nettest {
namespace {

TEST(NetworkJoin, ConnectionThatNeverSaysHelloIsDroppedAfterTheHandshakeTime) {
  Session s(0);
  ASSERT_TRUE(s.host->manager->StartHost());
  MemoryTransport silent(s.network);
  ASSERT_TRUE(silent.Connect("host:7777").Ok());
  // Stays empty until a disconnect arrives, which keeps "never dropped" apart from "dropped for
  // the wrong reason".
  std::optional<DisconnectReason> ended;
  // Up to 480 frames, or 8 seconds. The transport connects but sends nothing, so only the server's
  // own clock can end it.
  for (int f = 0; f < 60 * 8 && !ended; ++f) {
    s.Step();
    silent.Service(s.host->runtime.Clock().UnscaledTime());
    TransportEvent event;
    while (silent.Poll(event))
      if (event.type == TransportEvent::Type::Disconnected) ended = event.reason;
  }
  ASSERT_TRUE(ended.has_value());
  EXPECT_EQ(*ended, DisconnectReason::HandshakeTimeout) << DisconnectReasonName(*ended);
  EXPECT_EQ(s.host->Server().Connections().size(), 1u);  // only the host's own client
}

TEST(NetworkJoin, ClientArrivingWhileTheServerLoadsIsAdmittedAndJoinsWhenTheLoadIsDone) {
  Session s(1);
  s.Join();
  s.host->Server().PauseMessageProcessing();
  // Added after Join, so this device meets a server that has already stopped processing messages.
  // Its seed differs from the host's 100 and the first client's 200.
  s.clients.push_back(std::make_unique<Device>(s.network, 300));
  ASSERT_TRUE(s.clients.back()->manager->StartClient());
  // Longer than the handshake time: the hello is answered even though other messages wait.
  s.Step(60 * 7);
  EXPECT_TRUE(s.clients.back()->Client().IsConnected());
  EXPECT_EQ(s.host->Server().Connections().size(), 3u);
  EXPECT_EQ(s.clients.back()->LocalPlayer(), nullptr);  // its ready waits for the load
  s.host->Server().ResumeMessageProcessing();
  // Joined takes its expected count from the clients list, so with the newcomer in it every device
  // must now show three players, not two.
  for (int f = 0; f < 120 && !s.Joined(); ++f) s.Step();
  EXPECT_TRUE(s.Joined());
}

}  // namespace
}  // namespace tamo::engine::nettest
