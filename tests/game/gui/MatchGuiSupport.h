#pragma once

// The shipped GUI on devices of a match (a host and clients in one process).

#include "engine/content/ContentLoader.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/ui/UiSystem.h"
#include "game/gui/GuiManager.h"
#include "tests/game/integration/IntegrationTestSupport.h"

namespace tamo::integrationtest {

// Gives a device of the session the shipped GUI in the game look, its loading screen gone,
// on a 1920x1080 screen. Null when the GUI did not come up.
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

// The live, active window or popup instance with that header on the device, or null.
inline UGUI::GuiPanelBase* Showing(GameDevice& device, const std::string& header) {
  UGUI::GuiManager* gui = UGUI::GuiManager::Instance(device.runtime);
  if (!gui) return nullptr;
  for (const auto& window : gui->WindowStack())
    if (window && window->Header() == header && window->Owner().ActiveInHierarchy()) return window.Get();
  for (const auto& popup : gui->PopUpStack())
    if (popup && popup->Header() == header && popup->Owner().ActiveInHierarchy()) return popup.Get();
  return nullptr;
}

}  // namespace tamo::integrationtest
