// The GUI on a client of a match: a host and two clients in one process.
#include <gtest/gtest.h>

#include "engine/ui/UiDriver.h"
#include "engine/ui/UiSystem.h"
#include "game/gui/GuiManager.h"
#include "game/gui/UiInputManager.h"
#include "tests/game/integration/IntegrationTestSupport.h"

namespace tamo::integrationtest {
namespace {

using UGUI::GuiManager;

bool PausedEverywhere(GameSession& session, bool paused) {
  for (GameDevice* device : session.Devices())
    if ((MatchManager::GameSpeed(device->runtime) == 0) != paused ||
        MatchManager::ceaseFire(device->runtime) != paused)
      return false;
  return true;
}

TEST(GuiInAMatch, TheBackKeysPauseMenuPausesEveryDeviceAndItsResumeButtonEndsThePause) {
  GameSession session;
  ASSERT_NO_FATAL_FAILURE(session.Start());
  session.BeginFight();
  GameDevice& client = *session.clients[1];
  client.Do([&] {
    engine::Ui(client.runtime).SetScreen({1920, 1080});
    client.runtime.Prefs().SetString("GDPRSeen", "True");
    client.runtime.Content().Instantiate("ui/GuiManager");
  });
  session.Step(2);
  GuiManager* gui = GuiManager::Instance(client.runtime);
  ASSERT_NE(gui, nullptr);
  client.Do([&] {
    gui->ShowLoadingScreen(false);
    gui->ChangeState(UGUI::GUISTATES::GAME);
  });
  session.Step();

  UGUI::UiInputManager::Instance(client.runtime)->PressCancel();
  ASSERT_TRUE(session.StepUntil([&] { return PausedEverywhere(session, true); }, 30));
  ASSERT_EQ(gui->WindowHistory().size(), 1u);

  engine::UiDriver driver(client.runtime);
  ASSERT_TRUE(driver.Tap("PauseMenu/Resume")) << driver.Error();
  // The button pulses first; then its close of the menu asks the server to resume.
  ASSERT_TRUE(session.StepUntil([&] { return PausedEverywhere(session, false); }, 60));
  EXPECT_TRUE(gui->WindowHistory().empty());
}

}  // namespace
}  // namespace tamo::integrationtest
