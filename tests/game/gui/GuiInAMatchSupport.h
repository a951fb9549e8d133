#pragma once

// The shipped GUI on a device of a match (host and clients in one process).

#include "engine/content/ContentLoader.h"
#include "engine/ui/UiSystem.h"
#include "game/gui/GuiManager.h"
#include "tests/game/integration/IntegrationTestSupport.h"

namespace tamo::integrationtest {

// The shipped GUI in the game look on this device, its loading screen gone.
inline UGUI::GuiManager* AddGui(GameSession& session, GameDevice& device) {
  device.Do([&] {
    engine::Ui(device.runtime).SetScreen({1920, 1080});
    device.runtime.Prefs().SetString("GDPRSeen", "True");
    device.runtime.Content().Instantiate("ui/GuiManager");
  });
  session.Step(2);
  UGUI::GuiManager* gui = UGUI::GuiManager::Instance(device.runtime);
  if (!gui) return nullptr;
  device.Do([&] {
    gui->ShowLoadingScreen(false);
    gui->ChangeState(UGUI::GUISTATES::GAME);
  });
  session.Step();
  return gui;
}

}  // namespace tamo::integrationtest
