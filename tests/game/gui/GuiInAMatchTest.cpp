// The GUI on a client of a match: a host and two clients in one process.
#include <gtest/gtest.h>

#include "engine/ui/UiDriver.h"
#include "engine/ui/UiSystem.h"
#include "game/gui/GuiManager.h"
#include "game/gui/UiInputManager.h"
#include "tests/game/gui/GuiInAMatchSupport.h"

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

TEST(GuiInAMatch, QuittingFromThePauseMenuLeavesTheMatchAndTheOthersPlayOn) {
  GameSession session;
  ASSERT_NO_FATAL_FAILURE(session.Start());
  session.BeginFight();
  GameDevice& client = *session.clients[0];
  GuiManager* gui = AddGui(session, client);
  ASSERT_NE(gui, nullptr);
  UGUI::UiInputManager::Instance(client.runtime)->PressCancel();
  ASSERT_TRUE(session.StepUntil([&] { return PausedEverywhere(session, true); }, 30));

  engine::UiDriver driver(client.runtime);
  ASSERT_TRUE(driver.Tap("PauseMenu/Quit")) << driver.Error();
  session.Step(2);
  EXPECT_FALSE(client.manager->isNetworkActive());
  EXPECT_EQ(gui->GuiState, UGUI::GUISTATES::MAINMENU);
  EXPECT_TRUE(gui->WindowHistory().empty());
  // The one who paused has gone: the host and the other client play on.
  EXPECT_TRUE(session.StepUntil(
      [&] {
        for (GameDevice* device : {session.host.get(), session.clients[1].get()})
          if (MatchManager::GameSpeed(device->runtime) != 1) return false;
        return true;
      },
      120));
}

TEST(GuiInAMatch, TheBackKeysPauseMenuPausesEveryDeviceAndItsResumeButtonEndsThePause) {
  GameSession session;
  ASSERT_NO_FATAL_FAILURE(session.Start());
  session.BeginFight();
  GameDevice& client = *session.clients[1];
  GuiManager* gui = AddGui(session, client);
  ASSERT_NE(gui, nullptr);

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
