/*
 * Checks how a host and its clients change scenes, part from each other, keep transforms in step
 * and cope with being stopped from inside their own callbacks. Each test joins a session of
 * devices, acts on one of them, steps frames so that messages can travel, and then compares the
 * copies the devices hold, matched by net id. An expectation straight after a call therefore tests
 * the immediate effect, and one after Step tests what arrived. Ids and pointers needed after a
 * disconnect are taken before it.
 */
#include "tests/engine/net/NetTestSupport.h"

namespace tamo::engine::nettest {
namespace {

TEST(NetworkScenes, AdditiveSceneMessageLoadsOnTopAndTheClientReadiesAgain) {
  Session s;
  s.Join();
  Device& client = *s.clients[0];
  NetworkConnection* connection = nullptr;
  // The server's connection for this client is found through the net id of its player, the value
  // both sides share. A connection may have no player yet, hence the null check first.
  for (NetworkConnection* c : s.host->Server().Connections())
    if (c->PlayerIdentity() && c->PlayerIdentity()->NetId() == client.LocalPlayer()->NetId()) connection = c;
  ASSERT_NE(connection, nullptr);

  s.host->manager->SetClientNotReady(*connection);
  s.host->manager->ClientChangeScene(*connection, "Room", true);
  // Two frames are enough for the client to learn that it is not ready, but not to finish the
  // load, so the state in between can be seen.
  s.Step(2);
  EXPECT_FALSE(client.Client().IsReady());
  s.Step(20);
  EXPECT_TRUE(client.Client().IsReady());
  EXPECT_TRUE(connection->isReady);
  EXPECT_NE(client.runtime.Scenes().GetSceneByName("Online"), nullptr);  // still there
  EXPECT_NE(client.runtime.Scenes().GetSceneByName("Room"), nullptr);
  EXPECT_EQ(s.clients[1]->runtime.Scenes().GetSceneByName("Room"), nullptr);  // only that connection
  // The host's player and one for each of the two clients.
  EXPECT_EQ(client.Players().size(), 3u);                                     // nothing was lost on the way
}

TEST(NetworkScenes, ServerSceneChangeMarksEveryoneNotReadyPausesAndBringsEveryoneBack) {
  Session s;
  s.Join();
  s.host->manager->ServerChangeScene("Empty");
  // No frame has run yet: readiness, the pause and the new scene name must all change inside the
  // ServerChangeScene call itself.
  for (NetworkConnection* connection : s.host->Server().Connections()) EXPECT_FALSE(connection->isReady);
  EXPECT_TRUE(s.host->Server().IsMessageProcessingPaused());
  EXPECT_EQ(s.host->manager->networkSceneName(), "Empty");
  s.Step(30);
  EXPECT_FALSE(s.host->Server().IsMessageProcessingPaused());
  for (NetworkConnection* connection : s.host->Server().Connections()) EXPECT_TRUE(connection->isReady);
  for (auto& client : s.clients) {
    // Unlike the additive change, this one replaces the old scene, so Online must be gone.
    EXPECT_EQ(client->runtime.Scenes().GetSceneByName("Online"), nullptr);
    EXPECT_NE(client->runtime.Scenes().GetSceneByName("Empty"), nullptr);
    EXPECT_EQ(client->Players().size(), 3u);  // sent again after the client readied
  }
  auto& events = s.host->manager->events;
  EXPECT_NE(std::find(events.begin(), events.end(), "ServerSceneChanged Empty"), events.end());
  // The empty name is refused with the layer's message.
  s.host->manager->ServerChangeScene("");
  EXPECT_EQ(s.host->log.Count("ServerChangeScene empty scene name"), 1u);
}

TEST(NetworkScenes, MessagesArrivingWhileTheServerLoadsWaitUntilTheLoadIsDone) {
  Session s(1);
  s.Join();
  TestPlayer* own = s.clients[0]->LocalPlayer();
  TestPlayer* onHost = s.host->PlayerWithNetId(own->NetId());
  // Pausing by hand stands in for a scene load and lets the test choose exactly when the wait
  // ends.
  s.host->Server().PauseMessageProcessing();
  own->CmdDamage(10.f);
  s.Step(10);
  // Ten frames have passed and the command has had no effect. After the resume it must run once,
  // taking health from 100 to 90, which shows it was held and not dropped.
  EXPECT_FLOAT_EQ(onHost->health.Get(), 100.f);
  s.host->Server().ResumeMessageProcessing();
  s.Step(2);
  EXPECT_FLOAT_EQ(onHost->health.Get(), 90.f);
}

TEST(NetworkDisconnects, LeavingClientsObjectsAreRemovedEverywhere) {
  Session s;
  s.Join();
  // Read before StopClient, because the leaving device has no players afterwards to ask.
  std::uint32_t leaving = s.clients[0]->LocalPlayer()->NetId();
  s.clients[0]->manager->StopClient();
  EXPECT_TRUE(s.clients[0]->Players().empty());  // gone on the leaving device too
  s.Step(30);
  EXPECT_EQ(s.host->PlayerWithNetId(leaving), nullptr);
  EXPECT_EQ(s.clients[1]->PlayerWithNetId(leaving), nullptr);
  EXPECT_EQ(s.host->Players().size(), 2u);
  EXPECT_EQ(s.clients[1]->Players().size(), 2u);
  // The host's own local connection and the client that stayed.
  EXPECT_EQ(s.host->Server().Connections().size(), 2u);
}

TEST(NetworkDisconnects, ClientThatLosesTheServerIsToldAndDropsItsObjects) {
  Session s;
  s.Join();
  // These references are taken while the doors are in use, so that the loop below can tell an
  // object that was switched off from one that was destroyed.
  std::vector<Ref<SceneObject>> doors;
  for (auto& client : s.clients) doors.emplace_back(&client->Door()->Owner());
  s.host->manager->StopHost();
  s.Step(30);
  for (std::size_t i = 0; i < s.clients.size(); ++i) {
    Device* client = s.clients[i].get();
    EXPECT_FALSE(client->Client().Active());
    EXPECT_TRUE(client->Players().empty());
    auto& events = client->manager->events;
    // Counted rather than searched for, so a second notice for the same loss fails the test.
    EXPECT_EQ(std::count(events.begin(), events.end(), "ClientDisconnect"), 1);
    ASSERT_TRUE(doors[i]);
    EXPECT_FALSE(doors[i]->ActiveSelf());  // the placed object waits for a server again
  }
  EXPECT_FALSE(s.host->manager->isNetworkActive());
}

TEST(NetworkDisconnects, JoinAndReplicateOverALossyDelayedLinkEndsInTheSameState) {
  Session s;
  LinkConditions bad;
  bad.loss = 0.1;
  bad.delay = 0.15;
  bad.jitter = 0.03;     // positions travel unreliably: they also arrive late,
  bad.duplicate = 0.05;  // twice,
  bad.reorder = 0.05;    // and out of order
  // Set before Join, so that the joining messages also suffer loss, delay and duplication.
  s.network.SetConditions(bad);
  s.Join(3000);
  for (int round = 0; round < 20; ++round) {
    for (TestPlayer* player : s.host->Players()) {
      // The value differs by round and by object, so a stale or misdirected update shows up. Net
      // id 2 in the last round, 19, gets 100 - 19 - 2 = 79.
      player->health = static_cast<float>(100 - round - player->NetId());
      // Each round adds one number, so a lost, repeated or swapped list operation leaves a list
      // that differs from the host's.
      player->items.Add(round);
      player->Owner().GetTransform().SetPosition(
          {static_cast<float>(round), 0, static_cast<float>(player->NetId())});
    }
    s.host->Door()->open = round % 2 == 0;
    s.Step(3);
  }
  s.clients[0]->LocalPlayer()->CmdSetName("one");
  // No more changes are made on the host during these frames, which gives lost messages time to be
  // made good before the states are compared.
  s.Step(300);
  for (auto& client : s.clients) {
    for (TestPlayer* player : s.host->Players()) {
      TestPlayer* copy = client->PlayerWithNetId(player->NetId());
      ASSERT_NE(copy, nullptr);
      EXPECT_FLOAT_EQ(copy->health.Get(), player->health.Get());
      EXPECT_EQ(copy->items.Items(), player->items.Items());
      EXPECT_EQ(copy->playerName.Get(), player->playerName.Get());
      Vector3 there = copy->Owner().GetTransform().Position(),
              here = player->Owner().GetTransform().Position();
      EXPECT_NEAR(there.x, here.x, kPositionTolerance);
      EXPECT_NEAR(there.z, here.z, kPositionTolerance);
    }
    EXPECT_EQ(client->Door()->open.Get(), s.host->Door()->open.Get());
  }
  EXPECT_EQ(s.host->PlayerWithNetId(s.clients[0]->LocalPlayer()->NetId())->playerName.Get(), "one");
}

TEST(NetworkTransformSync, ServerMovesAreInterpolatedAndTeleportsSnap) {
  Session s(1);
  s.Join();
  TestPlayer* hostPlayer = s.host->LocalPlayer();
  auto* mover = hostPlayer->Owner().GetComponent<NetworkTransform>();
  SceneObject* copy = &s.clients[0]->PlayerWithNetId(hostPlayer->NetId())->Owner();
  for (int f = 1; f <= 60; ++f) {
    // The object moves 0.1 a frame and stands at 6 after frame 60.
    hostPlayer->Owner().GetTransform().SetPosition({f * 0.1f, 0, 0});
    s.Step();
  }
  float midway = copy->GetTransform().Position().x;
  EXPECT_GT(midway, 3.f);  // following...
  EXPECT_LT(midway, 6.f);  // ...a little in the past
  // With the object at rest, the copy's playback catches up with the last position.
  s.Step(60);
  EXPECT_NEAR(copy->GetTransform().Position().x, 6.f, kPositionTolerance);
  mover->Teleport({-20, 0, 5});
  // A copy still interpolating from 6 towards -20 would be somewhere in between after three
  // frames, so the tight tolerance shows that it jumped.
  s.Step(3);
  EXPECT_NEAR(copy->GetTransform().Position().x, -20.f, 1e-3);
  EXPECT_NEAR(copy->GetTransform().Position().z, 5.f, 1e-3);
}

TEST(NetworkTransformSync, OwnersMovementIsSentToTheServerAndRelayed) {
  Session s;
  s.Join();
  // The flag is set on the player copies of all three devices, so that owner, server and onlooker
  // agree on who moves the object.
  for (Device* device : {s.host.get(), s.clients[0].get(), s.clients[1].get()})
    for (TestPlayer* p : device->Players())
      p->Owner().GetComponent<NetworkTransform>()->clientAuthority = true;
  TestPlayer* own = s.clients[0]->LocalPlayer();
  own->Owner().GetTransform().SetPosition({3, 0, 4});
  s.Step(60);
  EXPECT_NEAR(s.host->PlayerWithNetId(own->NetId())->Owner().GetTransform().Position().x, 3.f, 1e-3);
  EXPECT_NEAR(s.clients[1]->PlayerWithNetId(own->NetId())->Owner().GetTransform().Position().z, 4.f,
              kPositionTolerance);
  // Another device may not move it.
  TransformMessage forged;
  // Written by hand and sent straight through client 1's connection, so the refusal has to come
  // from the server and not from a check on the sending side.
  forged.kind = MessageKind::ClientTransform;
  forged.netId = own->NetId();
  forged.component = 1;
  forged.position = {50, 0, 50};
  s.clients[1]->Client().SendToServer(EncodeTransform(forged).Bytes(), Channel::Unreliable);
  s.Step(10);
  EXPECT_NEAR(s.host->PlayerWithNetId(own->NetId())->Owner().GetTransform().Position().x, 3.f, 1e-3);
  EXPECT_EQ(s.host->log.Count("Refused movement"), 1u);
}

}  // namespace
}  // namespace tamo::engine::nettest

namespace tamo::engine::nettest {
namespace {

TEST(NetworkReentry, StoppingTheHostFromInsideAHeldCommandEndsCleanly) {
  Session s(1);
  s.Join();
  TestPlayer* onHost = s.host->PlayerWithNetId(s.clients[0]->LocalPlayer()->NetId());
  // The callback stops the host while the server is still handling the command that triggered it,
  // so the code that handles held messages must cope with the server ending under it.
  onHost->onDamage = [&] { s.host->manager->StopHost(); };
  s.host->Server().PauseMessageProcessing();
  s.clients[0]->LocalPlayer()->CmdDamage(1.f);
  // The command reaches the host during these frames and is held there, so that it runs only once
  // processing resumes.
  s.Step(6);
  s.host->Server().ResumeMessageProcessing();
  s.Step(6);
  EXPECT_FALSE(s.host->manager->isNetworkActive());
  s.Step(60);
  EXPECT_FALSE(s.clients[0]->Client().Active());
  EXPECT_EQ(std::count(s.clients[0]->manager->events.begin(), s.clients[0]->manager->events.end(),
                       "ClientDisconnect"),
            1);
}

TEST(NetworkReentry, ClientLeavingFromInsideABroadcastEndsCleanly) {
  Session s(1);
  s.Join();
  TestPlayer* copy = s.clients[0]->PlayerWithNetId(s.host->LocalPlayer()->NetId());
  int runs = 0;
  // Set only on the client's copy, so the host running the same broadcast on its own copy does not
  // count towards runs.
  copy->onPing = [&] {
    ++runs;
    s.clients[0]->manager->StopClient();
  };
  s.host->LocalPlayer()->RpcPing(1);
  s.host->LocalPlayer()->RpcPing(2);  // arrives in the same frame, after the client has left
  s.Step(12);
  EXPECT_FALSE(s.clients[0]->Client().Active());
  // Only the host's own connection is left.
  EXPECT_EQ(s.host->Server().Connections().size(), 1u);
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(s.clients[0]->Players().empty());  // its copies of the objects went with it
}

}  // namespace
}  // namespace tamo::engine::nettest

namespace tamo::engine::nettest {
namespace {

TEST(NetworkReentry, ClientLeavingWhenToldToChangeSceneLoadsNothingMore) {
  Session s(1);
  s.Join();
  Device& client = *s.clients[0];
  // The client stops inside the notice of the scene change. What follows in the client must notice
  // this, or it would load Room or report ready without a connection, which the checks below look
  // for.
  client.Client().onSceneChange = [&](const std::string&, bool) { client.manager->StopClient(); };
  s.host->Server().SendSceneChange("Room", true);
  s.Step(30);
  EXPECT_FALSE(client.Client().Active());
  EXPECT_EQ(client.runtime.Scenes().GetSceneByName("Room"), nullptr);
  EXPECT_FALSE(client.Client().IsLoadingScene());
  EXPECT_EQ(client.log.Count("Ready needs a client"), 0u);
}

}  // namespace
}  // namespace tamo::engine::nettest
