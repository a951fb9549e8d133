// Hosting again after quitting to the menu starts a whole new match.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/integration/IntegrationTestSupport.h"

namespace tamo::integrationtest {
namespace {

constexpr const char* kOnline = "BattleManagers";

// When the first match is quit: while its online scene is still loading, once that is in,
// while the server waits for its client to tell the match, once the match has been told of
// it (the start room not in yet each time), or once the start room is in and the player
// registered.
enum class QuitAt { OnlineSceneLoading, OnlineSceneIn, ReadyWaitUnderWay, OnlineSceneTold, StartRoomIn };

struct HostAgainCase {
  const char* name;
  QuitAt quitAt;
  int framesAtMenu;  // between quitting and hosting again
};

class HostingAgain : public ::testing::TestWithParam<HostAgainCase> {};

bool Registered(GameDevice& device, const std::string& id) {
  return device.Match() && device.Match()->GetPlayerData(id).player.IsAlive();
}

// The second match is the first one over again: a fresh online scene with the start room
// on top, "SceneLoaded" for both, and the player registered in the new match. Nothing of
// the first match's scenes or waits reaches it.
TEST_P(HostingAgain, StartsANewMatchOnAFreshOnlineScene) {
  const HostAgainCase& c = GetParam();
  GameSession s(0);
  GameDevice& host = *s.host;
  ASSERT_TRUE(host.manager->HostGame());
  switch (c.quitAt) {
    case QuitAt::OnlineSceneLoading:
      s.Step(1);
      ASSERT_FALSE(host.HasScene(kOnline));
      break;
    case QuitAt::OnlineSceneIn:
      ASSERT_TRUE(s.StepUntil([&] { return host.HasScene(kOnline); }));
      ASSERT_FALSE(host.HasScene(kStartRoom));
      break;
    case QuitAt::ReadyWaitUnderWay:
      ASSERT_TRUE(s.StepUntil([&] { return host.HasScene(kOnline); }));
      s.Step(1);  // the server takes the scene in and starts waiting for its client
      ASSERT_EQ(host.SceneLoadedCount(kOnline), 0u);
      break;
    case QuitAt::OnlineSceneTold:
      ASSERT_TRUE(s.StepUntil([&] { return host.SceneLoadedCount(kOnline) == 1; }));
      ASSERT_FALSE(host.HasScene(kStartRoom));
      break;
    case QuitAt::StartRoomIn:
      ASSERT_TRUE(s.HostInStartRoom());
      ASSERT_TRUE(s.StepUntil([&] { return Registered(host, "host"); }));
      break;
  }
  engine::Ref<MatchManager> firstMatch = host.Match();
  size_t roomsBefore = host.SceneLoadedCount(kStartRoom);
  size_t onlineBefore = host.SceneLoadedCount(kOnline);

  host.Do([&] { host.manager->QuitToMenu(); });
  s.Step(c.framesAtMenu);
  host.Do([&] { ASSERT_TRUE(host.manager->HostGame()); });
  ASSERT_TRUE(s.StepUntil([&] { return host.SceneLoadedCount(kStartRoom) == roomsBefore + 1; })) << s.Logs();
  ASSERT_TRUE(s.StepUntil([&] { return Registered(host, "host"); })) << s.Logs();

  EXPECT_FALSE(firstMatch) << "the first match went with its online scene";
  std::vector<std::string> scenes;
  for (const engine::Scene& scene : host.runtime.Scenes().LoadedScenes()) scenes.push_back(scene.name);
  EXPECT_EQ(scenes, (std::vector<std::string>{kOnline, kStartRoom}));
  EXPECT_EQ(host.Players().size(), 1u);
  EXPECT_EQ(host.manager->currentSceneName, kStartRoom);
  s.Step(120);
  EXPECT_EQ(host.SceneLoadedCount(kStartRoom), roomsBefore + 1) << "one start room for the new match";
  EXPECT_EQ(host.SceneLoadedCount(kOnline), onlineBefore + 1) << "told of its online scene once";
  EXPECT_EQ(host.runtime.Scenes().SceneCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostingAgain,
    ::testing::Values(HostAgainCase{"InTheStartRoomAtOnce", QuitAt::StartRoomIn, 0},
                      HostAgainCase{"InTheStartRoomAfterAWhileAtTheMenu", QuitAt::StartRoomIn, 60},
                      HostAgainCase{"BeforeTheMatchHearsOfTheOnlineScene", QuitAt::OnlineSceneIn, 0},
                      HostAgainCase{"WhileTheServerWaitsForItsClient", QuitAt::ReadyWaitUnderWay, 60},
                      HostAgainCase{"BeforeTheStartRoomIsIn", QuitAt::OnlineSceneTold, 0},
                      HostAgainCase{"WhileTheOnlineSceneLoadsAtOnce", QuitAt::OnlineSceneLoading, 0},
                      HostAgainCase{"WhileTheOnlineSceneLoadsAfterAWhile", QuitAt::OnlineSceneLoading, 60}),
    [](const ::testing::TestParamInfo<HostAgainCase>& param) { return std::string(param.param.name); });

// A client whose host has quit is back at the menu; hosting from there starts its own match.
TEST(HostingAgain, AClientWhoseHostQuitHostsItsOwnMatch) {
  GameSession s(1);
  s.Start();
  GameDevice& client = *s.clients[0];
  s.host->Do([&] { s.host->manager->QuitToMenu(); });
  ASSERT_TRUE(s.StepUntil([&] { return !client.Client().Active(); }));
  s.Step(2);
  EXPECT_TRUE(client.runtime.Scenes().LoadedScenes().empty()) << "the lost match's scenes went with it";

  client.Do([&] { ASSERT_TRUE(client.manager->HostGame()); });
  ASSERT_TRUE(s.StepUntil([&] { return client.SceneLoadedCount(kStartRoom) == 1u; })) << s.Logs();
  ASSERT_TRUE(s.StepUntil([&] { return Registered(client, "client0"); })) << s.Logs();
  EXPECT_TRUE(client.HasScene(kOnline));
  EXPECT_EQ(client.Players().size(), 1u);
}

}  // namespace
}  // namespace tamo::integrationtest
