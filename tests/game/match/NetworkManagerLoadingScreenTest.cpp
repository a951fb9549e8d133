// A joined client's loading screen, from joining until it is in a room.
#include "game/core/LoadingScreen.h"
#include "tests/game/match/NetworkManagerTestSupport.h"

namespace tamo::netmanagertest {
namespace {

// The GUI's half of the seam as the GUI manager fills it: a real loading screen, put up
// when asked unless one is there, and closed when asked.
void AttachLoadingScreenGui(Device& device) {
  Runtime& runtime = device.runtime;
  GuiPort& port = GuiPort::Of(runtime);
  port.gui.owner = device.listener;
  port.gui.showLoadingScreen = [&runtime] {
    if (LoadingScreen::instance(runtime)) return;
    SceneObject* screen = runtime.CreateObject("LoadingScreen");
    runtime.DontDestroyOnLoad(screen);
    screen->AddComponent<LoadingScreen>();
  };
  port.gui.hideLoadingScreen = [&runtime] {
    if (LoadingScreen* screen = LoadingScreen::instance(runtime)) screen->Close();
  };
}

bool ScreenUp(Device& device) { return LoadingScreen::instance(device.runtime) != nullptr; }

struct JoinCase {
  const char* name;
  int roomsPassed;  // rooms the match has moved on by when the client joins
  const char* room;
};

class JoinedClientLoadingScreen : public ::testing::TestWithParam<JoinCase> {};

// The screen goes up when the client starts and closes once the client is in the
// match's current room, whether it joined at the start or mid-match.
TEST_P(JoinedClientLoadingScreen, ClosesOnceTheClientIsInTheRoom) {
  const JoinCase& c = GetParam();
  Session s(1);
  Device& client = *s.clients[0];
  AttachLoadingScreenGui(client);
  ASSERT_TRUE(s.host->manager->HostGame());
  ASSERT_TRUE(s.HostInStartRoom());
  for (int i = 0; i < c.roomsPassed; ++i) {
    std::string next = "Room" + std::to_string(i + 2);
    s.ServerToNextRoom();
    ASSERT_TRUE(s.StepUntil([&] { return s.host->SceneLoadedCount(next) == 1; }));
  }

  ASSERT_TRUE(client.manager->JoinGame("host"));
  s.Step(2);
  ASSERT_TRUE(ScreenUp(client));
  ASSERT_TRUE(s.ClientInRoom(0, c.room));
  ASSERT_TRUE(s.StepUntil([&] { return !ScreenUp(client); }, 5)) << "the client is in " << c.room;
  EXPECT_EQ(client.runtime.FindObjectByName("LoadingScreen"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, JoinedClientLoadingScreen,
                         ::testing::Values(JoinCase{"InTheStartRoom", 0, "Room1"},
                                           JoinCase{"MidMatch", 2, "Room3"}),
                         [](const ::testing::TestParamInfo<JoinCase>& param) {
                           return std::string(param.param.name);
                         });

// The online scene alone is not a room: the screen stays while the server has none.
TEST(JoinedClientLoadingScreen, StaysWhileOnlyTheOnlineSceneIsThere) {
  World world;
  world.slots.clear();  // the server never gets past the online scene
  Session s(1, world);
  Device& client = *s.clients[0];
  AttachLoadingScreenGui(client);
  ASSERT_TRUE(s.host->manager->HostGame());
  ASSERT_TRUE(client.manager->JoinGame("host"));
  ASSERT_TRUE(s.ClientInRoom(0, Online));
  s.Step(120);
  EXPECT_TRUE(ScreenUp(client));
}

}  // namespace
}  // namespace tamo::netmanagertest
