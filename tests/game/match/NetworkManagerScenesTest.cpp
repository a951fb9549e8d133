/*
 * Runs a host's network manager through hosting, scene changes and loads that fail, and checks
 * what the server and its clients end up with. HostGame loads the online scene alone, then the
 * first room of the list on top of it; joining clients take the same path. The tests then hand
 * ServerChangeScene an empty, an already loaded, a new or an unknown name. Where clients are
 * present for the change, HostInStartRoom and ClientInRoom have to succeed first, so that the
 * checks start from a settled match.
 */
#include "tests/game/match/NetworkManagerTestSupport.h"

namespace tamo::netmanagertest {
namespace {

using engine::LoadSceneMode;

// The first checks read the manager right after HostGame, before the test steps the session, so
// they see the online scene as the current one. After the start room is in, loadSceneMode and
// currentSceneName have moved on to the room while networkSceneName has not.
TEST(NetworkManagerHosting, OnlineSceneSingleThenStartRoomOnTopAndSceneLoadedForEach) {
  Session s(0);
  Device& host = *s.host;
  ASSERT_TRUE(host.manager->HostGame());
  EXPECT_TRUE(host.manager->IsLocalHost());
  // The online scene replaces whatever was there.
  EXPECT_EQ(host.manager->loadSceneMode, LoadSceneMode::Single);
  EXPECT_EQ(host.manager->currentSceneName, Online);
  EXPECT_EQ(host.manager->networkSceneName(), Online);
  ASSERT_TRUE(s.HostInStartRoom());

  EXPECT_EQ(host.SceneNames(), (std::vector<std::string>{Online, "Room1"}));
  EXPECT_EQ(host.sceneLoaded, (std::vector<std::string>{Online, "Room1"}));
  EXPECT_EQ(host.manager->loadSceneMode, LoadSceneMode::Additive);
  EXPECT_EQ(host.manager->currentSceneName, "Room1");
  // Late joiners are sent the online scene first, not the room.
  EXPECT_EQ(host.manager->networkSceneName(), Online);
  ASSERT_NE(host.Rooms(), nullptr);
  EXPECT_TRUE(host.Rooms()->Initialized());
  EXPECT_EQ(host.Rooms()->firstScene.Get(), "Room1");
  // Nothing more happens by itself.
  s.Step(120);
  EXPECT_EQ(host.sceneLoaded.size(), 2u);
}

// Both clients join right after HostGame, before the test has waited for Room1, so they arrive
// while the host may still be on its way to the start room.
TEST(NetworkManagerHosting, ClientsThatJoinAtOnceFollowIntoTheStartRoom) {
  Session s(2);
  ASSERT_TRUE(s.host->manager->HostGame());
  for (auto& client : s.clients) ASSERT_TRUE(client->manager->JoinGame("host"));
  ASSERT_TRUE(s.HostInStartRoom());
  for (size_t i = 0; i < s.clients.size(); ++i) {
    ASSERT_TRUE(s.ClientInRoom(i, "Room1"));
    Device& client = *s.clients[i];
    EXPECT_EQ(client.SceneNames(), (std::vector<std::string>{Online, "Room1"}));
    EXPECT_FALSE(client.manager->IsLocalHost());
    // The room sequence reached the client with the room manager.
    ASSERT_NE(client.Rooms(), nullptr);
    EXPECT_EQ(client.Rooms()->_SyncRoomList.Items(), (std::vector<std::string>{"Room1", "Room2", "Room3"}));
    // Room numbers count from one, so index 1 is Room1, the first of the three names in the synced
    // list.
    EXPECT_EQ(client.Rooms()->currentRoomIndex.Get(), 1);
    EXPECT_TRUE(client.sceneLoaded.empty());  // the event is the server's
  }
  // Two clients loaded Room1 as well, yet the host's count stays at one: a client's load does not
  // raise the event on the server.
  EXPECT_EQ(s.host->SceneLoadedCount("Room1"), 1u);
}

// A real change makes the remote connections not ready, pauses message processing and moves
// currentSceneName. An empty name must do none of these, or the client would be left waiting for a
// scene that never comes.
TEST(NetworkManagerScenes, AnEmptyNameIsLoggedAndChangesNothing) {
  Session s(1);
  ASSERT_TRUE(s.host->manager->HostGame());
  ASSERT_TRUE(s.clients[0]->manager->JoinGame("host"));
  ASSERT_TRUE(s.HostInStartRoom());
  ASSERT_TRUE(s.ClientInRoom(0, "Room1"));
  s.host->Do([&] { s.host->manager->ServerChangeScene(""); });
  EXPECT_EQ(s.host->log.Count("ServerChangeScene empty scene name"), 1u);
  EXPECT_TRUE(s.host->RemoteConnection(0)->isReady);
  EXPECT_FALSE(s.host->Server().IsMessageProcessingPaused());
  EXPECT_EQ(s.host->manager->currentSceneName, "Room1");
}

// Asking for a scene that is already there skips the load and the steps around it, but the event
// still comes a second time: one for the start room, one for this request.
TEST(NetworkManagerScenes, ALoadedSceneOnlyQueuesSceneLoadedAgain) {
  Session s(1);
  ASSERT_TRUE(s.host->manager->HostGame());
  ASSERT_TRUE(s.clients[0]->manager->JoinGame("host"));
  ASSERT_TRUE(s.HostInStartRoom());
  ASSERT_TRUE(s.ClientInRoom(0, "Room1"));
  size_t startsBefore = s.host->manager->startPositions().size();
  // The list must hold something here, or the later size comparison would also pass if it had been
  // empty all along.
  ASSERT_GT(startsBefore, 0u);

  s.host->Do([&] { s.host->manager->ServerChangeScene("Room1"); });
  EXPECT_TRUE(s.host->RemoteConnection(0)->isReady);
  EXPECT_FALSE(s.host->Server().IsMessageProcessingPaused());
  EXPECT_EQ(s.host->manager->startPositions().size(), startsBefore);
  s.Step(30);
  EXPECT_EQ(s.host->SceneLoadedCount("Room1"), 2u);
  EXPECT_EQ(s.host->manager->currentSceneName, "Room1");
  // The client was told nothing: it kept its scenes and stayed ready all along.
  EXPECT_EQ(s.clients[0]->SceneNames(), (std::vector<std::string>{Online, "Room1"}));
  EXPECT_TRUE(s.clients[0]->Client().IsReady());
}

// One load mode and what it leaves behind. The mode decides both which scenes a client keeps and
// which scene a late joiner is sent first.
struct ChangeCase {
  const char* name;
  LoadSceneMode mode;
  std::vector<std::string> clientScenes;  // after the change
  const char* networkScene;               // what late joiners are sent first
};

// Lets a failing case show its name instead of the raw bytes of the struct.
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class NetworkManagerSceneChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(NetworkManagerSceneChange, GoesThroughEveryStepAndBringsTheClientsBack) {
  const ChangeCase& c = GetParam();
  Session s(2);
  ASSERT_TRUE(s.host->manager->HostGame());
  for (auto& client : s.clients) ASSERT_TRUE(client->manager->JoinGame("host"));
  ASSERT_TRUE(s.HostInStartRoom());
  for (size_t i = 0; i < s.clients.size(); ++i) ASSERT_TRUE(s.ClientInRoom(i, "Room1"));
  TestNetworkManager& manager = *s.host->manager;
  // Handing out one point moves startPositionIndex from 0 to 1. Without this the check for 0 after
  // the change would prove nothing.
  s.host->Do([&] { manager.GetStartPosition(); });
  ASSERT_EQ(manager.startPositionIndex, 1);

  // ServerChangeScene takes only a name and reads the mode from this field, so the field has to be
  // set first.
  manager.loadSceneMode = c.mode;
  s.host->Do([&] { manager.ServerChangeScene("Room2"); });
  // From here to the check of currentSceneName no step has run, so these lines see the change
  // halfway: clients not ready, messages paused, start points cleared, and the load of Room2 under
  // way.
  for (size_t i = 0; i < 2; ++i) EXPECT_FALSE(s.host->RemoteConnection(i)->isReady) << i;
  EXPECT_EQ(manager.networkSceneName(), c.networkScene);
  ASSERT_NE(manager.loadingSceneAsync, nullptr);
  EXPECT_EQ(manager.loadingSceneAsync->SceneName(), "Room2");
  EXPECT_TRUE(s.host->Server().IsMessageProcessingPaused());
  EXPECT_TRUE(manager.startPositions().empty());
  EXPECT_EQ(manager.startPositionIndex, 0);
  EXPECT_EQ(manager.currentSceneName, "Room2");

  for (size_t i = 0; i < s.clients.size(); ++i) ASSERT_TRUE(s.ClientInRoom(i, "Room2")) << i;
  // The clients being in the room does not show that the host has raised its own event, so wait
  // for that before checking that messages flow again.
  ASSERT_TRUE(s.StepUntil([&] { return s.host->SceneLoadedCount("Room2") == 1; }));
  EXPECT_FALSE(s.host->Server().IsMessageProcessingPaused());
  for (size_t i = 0; i < s.clients.size(); ++i) {
    EXPECT_EQ(s.clients[i]->SceneNames(), c.clientScenes) << i;
    EXPECT_TRUE(s.host->RemoteConnection(i)->isReady) << i;
  }
}

// Additive stacks Room2 on the two scenes already there, so late joiners still begin with the
// online scene. Single leaves Room2 alone, so the online scene is gone and late joiners must be
// sent Room2 itself.
INSTANTIATE_TEST_SUITE_P(
    Modes, NetworkManagerSceneChange,
    ::testing::Values(ChangeCase{"Additive", LoadSceneMode::Additive, {Online, "Room1", "Room2"}, Online},
                      ChangeCase{"Single", LoadSceneMode::Single, {"Room2"}, "Room2"}),
    [](const ::testing::TestParamInfo<ChangeCase>& param) { return std::string(param.param.name); });

// The test world has no scene called Nowhere, so the load fails. The manager then has to undo its
// state: messages run again and currentSceneName returns to Room1, which is why a client that
// joins afterwards still gets in.
TEST(NetworkManagerScenes, AFailedLoadIsLoggedAndNeitherTellsTheMatchNorLateJoiners) {
  Session s(1);
  ASSERT_TRUE(s.host->manager->HostGame());
  ASSERT_TRUE(s.HostInStartRoom());
  s.host->Do([&] { s.host->manager->ServerChangeScene("Nowhere"); });
  ASSERT_TRUE(s.StepUntil([&] { return s.host->log.Count("Scene Nowhere could not be loaded") == 1; }));
  EXPECT_FALSE(s.host->Server().IsMessageProcessingPaused());
  EXPECT_EQ(s.host->manager->currentSceneName, "Room1");
  s.Step(30);
  EXPECT_EQ(s.host->SceneLoadedCount("Nowhere"), 0u);
  // A client joining now is sent the room that is really there.
  ASSERT_TRUE(s.clients[0]->manager->JoinGame("host"));
  ASSERT_TRUE(s.ClientInRoom(0, "Room1"));
  EXPECT_EQ(s.clients[0]->SceneNames(), (std::vector<std::string>{Online, "Room1"}));
}

// With no slots the room list is empty, so the online scene loads and raises its event, but there
// is no first room to follow it. The 120 steps leave time for a wrong extra load to show.
TEST(NetworkManagerScenes, WithoutRoomsTheServerStaysInTheOnlineScene) {
  World world;
  world.slots.clear();
  Session s(0, world);
  ASSERT_TRUE(s.host->manager->HostGame());
  s.Step(120);
  EXPECT_EQ(s.host->log.Count("Rooms not found! Can not start server"), 1u);
  EXPECT_EQ(s.host->SceneNames(), (std::vector<std::string>{Online}));
  EXPECT_EQ(s.host->sceneLoaded, (std::vector<std::string>{Online}));
}

// The room manager is still built with its three rooms; what is absent is the match manager beside
// it. Hosting succeeds all the same and stops at the online scene.
TEST(NetworkManagerScenes, TheStartRoomWaitsForTheMatchManager) {
  World world;
  world.withMatchManager = false;
  Session s(0, world);
  ASSERT_TRUE(s.host->manager->HostGame());
  s.Step(120);
  // Without the match's manager nothing knows the rooms: the room manager is not the
  // device's, and no room is loaded.
  EXPECT_EQ(s.host->Rooms(), nullptr);
  EXPECT_EQ(s.host->SceneNames(), (std::vector<std::string>{Online}));
  EXPECT_EQ(s.host->sceneLoaded, (std::vector<std::string>{Online}));
}

}  // namespace
}  // namespace tamo::netmanagertest
