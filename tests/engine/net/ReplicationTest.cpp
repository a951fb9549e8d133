#include "engine/net/NetworkGuards.h"
#include "tests/engine/net/NetTestSupport.h"

namespace tamo::engine::nettest {
namespace {

// The host's copy of a client's player, and that client's own copy.
struct PlayerCopies {
  TestPlayer* onHost;
  TestPlayer* onOwner;
  TestPlayer* onOther;
};

PlayerCopies CopiesOf(Session& s, std::size_t client) {
  TestPlayer* own = s.clients[client]->LocalPlayer();
  std::uint32_t netId = own->NetId();
  TestPlayer* other = s.clients.size() > 1 ? s.clients[1 - client]->PlayerWithNetId(netId) : nullptr;
  return {s.host->PlayerWithNetId(netId), own, other};
}

TEST(NetworkReplication, ClientHookSeesTheOldFieldValueAndEveryClientEndsWithTheServerValue) {
  Session s;
  s.Join();
  PlayerCopies p = CopiesOf(s, 0);
  p.onHost->health = 75.f;
  s.Step(12);
  for (TestPlayer* copy : {p.onOwner, p.onOther}) {
    EXPECT_FLOAT_EQ(copy->health.Get(), 75.f);
    ASSERT_EQ(copy->hooks.size(), 1u);
    EXPECT_FLOAT_EQ(copy->hooks[0].oldValue, 100.f);
    EXPECT_FLOAT_EQ(copy->hooks[0].newValue, 75.f);
    EXPECT_FLOAT_EQ(copy->hooks[0].fieldInside, 100.f);  // not stored yet while the hook runs
    EXPECT_EQ(copy->hooks[0].origin, SyncOrigin::Network);
  }
  // A client's own assignment stays on that client.
  p.onOther->health = 5.f;
  s.Step(12);
  EXPECT_FLOAT_EQ(p.onHost->health.Get(), 75.f);
  EXPECT_FLOAT_EQ(p.onOwner->health.Get(), 75.f);
}

TEST(NetworkReplication, HostHookRunsOnServerAssignmentWithoutReentry) {
  Session s(1);
  s.Join();
  TestPlayer* hostPlayer = s.host->LocalPlayer();
  hostPlayer->reassignInHook = true;
  hostPlayer->health = 50.f;
  ASSERT_EQ(hostPlayer->hooks.size(), 1u);  // the hook's own assignment did not run it again
  EXPECT_FLOAT_EQ(hostPlayer->hooks[0].oldValue, 100.f);
  EXPECT_FLOAT_EQ(hostPlayer->hooks[0].fieldInside, 100.f);
  EXPECT_EQ(hostPlayer->hooks[0].origin, SyncOrigin::ServerAssignment);
  EXPECT_FLOAT_EQ(hostPlayer->health.Get(), 49.f);  // the later assignment, from the hook, is kept
  s.Step(12);
  TestPlayer* remote = s.clients[0]->PlayerWithNetId(hostPlayer->NetId());
  EXPECT_FLOAT_EQ(remote->health.Get(), 49.f);
  ASSERT_EQ(remote->hooks.size(), 1u);
  EXPECT_FLOAT_EQ(remote->hooks[0].newValue, 49.f);
  EXPECT_EQ(remote->hooks[0].origin, SyncOrigin::Network);
}

TEST(NetworkReplication, ValuesAreSentAtTheBehavioursRateAndOnlyChangedOnesTravel) {
  Session s(1);
  s.Join();
  PlayerCopies p = CopiesOf(s, 0);
  for (int i = 1; i <= 6; ++i) {
    p.onHost->level = i;  // one change a frame, 6 frames = 0.1 s
    s.Step();
  }
  s.Step(12);
  EXPECT_EQ(p.onOwner->level.Get(), 6);
  EXPECT_FLOAT_EQ(p.onOwner->health.Get(), 100.f);
  EXPECT_TRUE(p.onOwner->hooks.empty());  // health never changed, so it never travelled
  // Out of range on the server is clamped, so no client ever sees it.
  p.onHost->level = 99;
  s.Step(12);
  EXPECT_EQ(p.onOwner->level.Get(), 10);
}

TEST(NetworkReplication, ListOperationsArriveAndApplyInOrder) {
  Session s;
  s.Join();
  PlayerCopies p = CopiesOf(s, 0);
  p.onHost->items.Add(1);
  p.onHost->items.Add(2);
  p.onHost->items.Insert(0, 7);
  p.onHost->items.Set(2, 9);
  p.onHost->items.RemoveAt(1);
  s.Step(12);
  std::vector<int> expected{7, 9};
  EXPECT_EQ(p.onOwner->items.Items(), expected);
  EXPECT_EQ(p.onOther->items.Items(), expected);
  std::vector<std::string> ops{"0:0:1", "0:1:2", "1:0:7", "3:2:9", "2:1:0"};
  EXPECT_EQ(p.onOwner->itemOps, ops);
  p.onHost->items.Clear();
  p.onHost->items.Add(4);
  s.Step(12);
  EXPECT_EQ(p.onOther->items.Items(), std::vector<int>{4});
  EXPECT_EQ(p.onOther->itemOps.size(), 7u);
}

TEST(NetworkReplication, CommandsRunOnTheServerOnlyFromTheOwner) {
  Session s;
  s.Join();
  PlayerCopies p = CopiesOf(s, 0);
  p.onOwner->CmdDamage(30.f);
  s.Step(12);
  EXPECT_FLOAT_EQ(p.onHost->health.Get(), 70.f);
  EXPECT_FLOAT_EQ(p.onOther->health.Get(), 70.f);

  // Another client's copy: refused before sending.
  p.onOther->CmdDamage(30.f);
  s.Step(12);
  EXPECT_FLOAT_EQ(p.onHost->health.Get(), 70.f);
  EXPECT_EQ(s.clients[1]->log.Count(kCommandWithoutAuthorityText), 1u);

  // Server code calling a command runs its server side at once, with no message.
  p.onHost->CmdDamage(10.f);
  EXPECT_FLOAT_EQ(p.onHost->health.Get(), 60.f);

  // The host's own player: its commands run in place.
  TestPlayer* hostPlayer = s.host->LocalPlayer();
  hostPlayer->CmdSetName("host");
  EXPECT_EQ(hostPlayer->playerName.Get(), "host");
}

TEST(NetworkReplication, ServerRefusesACommandFromAConnectionThatDoesNotOwnTheObject) {
  Session s;
  s.Join();
  PlayerCopies p = CopiesOf(s, 0);
  // Client 1 forges client 0's command on the wire.
  CallMessage call;
  call.kind = MessageKind::Command;
  call.netId = p.onHost->NetId();
  call.component = 0;
  call.method = static_cast<std::uint32_t>(p.onHost->CmdDamage.Id());
  NetWriter message = EncodeCall(call);
  float amount = 99.f;
  message.Float(amount);
  s.clients[1]->Client().SendToServer(message.Bytes(), Channel::ReliableOrdered);
  s.Step(12);
  EXPECT_FLOAT_EQ(p.onHost->health.Get(), 100.f);
  EXPECT_EQ(s.host->log.Count("Refused command CmdDamage"), 1u);
}

TEST(NetworkReplication, BroadcastsReachEveryClientAndTheHostsOwn) {
  Session s;
  s.Join();
  PlayerCopies p = CopiesOf(s, 0);
  p.onHost->RpcPing(3);
  EXPECT_EQ(p.onHost->pings, std::vector<int>{3});  // the host's client runs it in place
  s.Step(12);
  EXPECT_EQ(p.onOwner->pings, std::vector<int>{3});
  EXPECT_EQ(p.onOther->pings, std::vector<int>{3});
  // Called on a client it is a server-only method.
  p.onOwner->RpcPing(4);
  s.Step(12);
  EXPECT_EQ(p.onHost->pings.size(), 1u);
  EXPECT_EQ(s.clients[0]->log.Count(ServerOnlyText("void tamo::engine::nettest::TestPlayer::RpcPing(int)")),
            1u);
}

TEST(NetworkReplication, TargetedCallsReachOnlyTheirConnection) {
  Session s;
  s.Join();
  PlayerCopies p = CopiesOf(s, 0);
  p.onHost->TargetRpcNote("to owner");
  NetworkConnection* otherConnection = s.host->Server().FindConnection(p.onHost->ConnectionToClient()->Id());
  ASSERT_NE(otherConnection, nullptr);
  for (NetworkConnection* connection : s.host->Server().Connections())
    if (connection != p.onHost->ConnectionToClient() && !connection->IsLocal()) otherConnection = connection;
  p.onHost->TargetRpcNote.To(*otherConnection, "to the other");
  p.onHost->TargetRpcNote.To(*s.host->Server().LocalConnection(), "to the host");
  s.Step(12);
  EXPECT_EQ(p.onOwner->notes, std::vector<std::string>{"to owner"});
  EXPECT_EQ(p.onOther->notes, std::vector<std::string>{"to the other"});
  EXPECT_EQ(p.onHost->notes, std::vector<std::string>{"to the host"});
}

TEST(NetworkReplication, LateJoinerGetsTheCurrentState) {
  Session s(1);
  s.Join();
  PlayerCopies first{s.host->PlayerWithNetId(s.clients[0]->LocalPlayer()->NetId()),
                     s.clients[0]->LocalPlayer(), nullptr};
  first.onHost->health = 40.f;
  first.onHost->items.Add(5);
  s.host->Door()->open = true;
  s.Step(3);
  first.onHost->items.Add(6);  // still waiting in the delta when the newcomer is spawned

  s.clients.push_back(std::make_unique<Device>(s.network, 300));
  ASSERT_TRUE(s.clients.back()->manager->StartClient());
  for (int f = 0; f < 300 && !s.Joined(); ++f) s.Step();
  ASSERT_TRUE(s.Joined());
  s.Step(12);
  TestPlayer* seen = s.clients.back()->PlayerWithNetId(first.onHost->NetId());
  ASSERT_NE(seen, nullptr);
  EXPECT_FLOAT_EQ(seen->health.Get(), 40.f);
  EXPECT_EQ(seen->items.Items(), (std::vector<int>{5, 6}));  // the pending add is not applied twice
  EXPECT_TRUE(seen->hooks.empty());                          // the first state comes without hooks
  ASSERT_NE(s.clients.back()->Door(), nullptr);
  EXPECT_TRUE(s.clients.back()->Door()->open.Get());
}

TEST(NetworkReplication, ReferencesToNetworkedObjectsTravelAsTheirIds) {
  Session s(1);
  s.Join();
  TestPlayer* hostPlayer = s.host->LocalPlayer();
  NetWriter writer(&s.host->runtime);
  Ref<SceneObject> ref(&hostPlayer->Owner());
  SerializeValue(writer, ref);
  NetReader reader(writer.Bytes(), &s.clients[0]->runtime);
  Ref<SceneObject> read;
  ASSERT_TRUE(SerializeValue(reader, read));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->GetComponent<NetworkIdentity>()->NetId(), hostPlayer->NetId());
  EXPECT_NE(read.Get(), &hostPlayer->Owner());  // the client's own copy
}

}  // namespace
}  // namespace tamo::engine::nettest
