/*
 * Checks how the GUI manager opens, closes and remembers windows, popups and messages, and how its
 * state and the stored consent decide what shows. Each test builds its own GuiDevice, acts on the
 * manager inside Do so that the device's runtime is current, and then reads the result from the
 * manager. Two records matter throughout: WindowStack keeps the created instances, hidden ones
 * too, while WindowHistory holds the entries the back key walks. Tests that depend on time or on
 * the back key step frames before they look.
 */
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/core/LoadingScreen.h"
#include "game/gui/GDPRScreen.h"
#include "game/gui/GuiPort.h"
#include "tests/game/gui/GuiTestSupport.h"

namespace tamo::guitest {
namespace {

using UGUI::Canvases;
using UGUI::GUISTATES;

TEST(GuiManager, EveryHeaderTheGameUsesOpensFromItsTemplateOnItsCanvas) {
  GuiDevice device;
  ASSERT_NE(device.gui, nullptr);
  EXPECT_TRUE(device.gui->IsReady());
  struct Case {
    std::string header;
    Canvases canvas;
  };
  // MainMenu is the one header here that belongs on the menu canvas; the others must land on the
  // window canvas.
  for (const Case& c : {Case{"PauseMenu", Canvases::WINDOW}, Case{"Settings", Canvases::WINDOW},
                        Case{"SkillSelectionWindow", Canvases::WINDOW},
                        Case{"ResultWindow", Canvases::WINDOW}, Case{"MainMenu", Canvases::MENU}}) {
    device.Do([&] { GuiPort::Of(device.runtime).OpenWindow(c.header, false); });
    UGUI::GuiWindowBase* window = device.Showing(c.header);
    // Showing searches the created instances for an active one, so a template can't satisfy this
    // check.
    ASSERT_NE(window, nullptr) << c.header;
    EXPECT_EQ(window->Owner().Parent(), &device.gui->enumToCanvas(c.canvas)->Owner()) << c.header;
    EXPECT_EQ(window->TimesOpened(), 1) << c.header;
  }
  device.Do([&] { GuiPort::Of(device.runtime).OpenPopup("RevivePopup"); });
  EXPECT_NE(device.ShowingPopup("RevivePopup"), nullptr);
  for (const char* message : {"MatchEndMessage", "basicmessage"})
    ASSERT_NE(device.gui->getMessageByName(message), nullptr) << message;
  // The disconnect message carries an address someone typed: it is shown, never read as markup.
  EXPECT_FALSE(device.gui->getMessageByName("basicmessage")->Owner().GetComponent<engine::Text>()->richText);
  // The templates themselves never wake or show.
  EXPECT_EQ(device.gui->getWindowByHeader("PauseMenu")->TimesOpened(), 0);
  EXPECT_FALSE(device.gui->getWindowByHeader("PauseMenu")->Owner().ActiveInHierarchy());
  // The lookup matches the header exactly: an empty header or one in another case finds nothing,
  // and the log check below shows that a miss is no error.
  EXPECT_EQ(device.gui->getWindowByHeader(""), nullptr);
  EXPECT_EQ(device.gui->getWindowByHeader("pausemenu"), nullptr);
  EXPECT_EQ(device.log.Count(engine::LogType::Error), 0u);
}

// A second open of a showing window reuses the instance, so the stack stays at 1 either way. The
// history grows to 2 with allowMultiple and stays at 1 without it. A fresh device per value keeps
// the first round's entries out of the second.
TEST(GuiManager, ReopeningAShowingWindowAddsToTheHistoryOnlyWhenItAllowsMultiple) {
  for (bool allowMultiple : {false, true}) {
    GuiDevice device;
    device.Do([&] { device.gui->OpenWindow("PauseMenu", true); });
    ASSERT_NE(device.Showing("PauseMenu"), nullptr);
    // The flag is set on the showing instance, not on the template, because the reopening is
    // decided by the window already on screen.
    device.Showing("PauseMenu")->allowMultiple = allowMultiple;
    device.Do([&] { device.gui->OpenWindow("PauseMenu", true); });
    EXPECT_EQ(device.gui->WindowStack().size(), 1u) << allowMultiple;
    EXPECT_EQ(device.gui->WindowHistory().size(), allowMultiple ? 2u : 1u);
  }
}

// The history starts as Settings, ResultWindow. The first press closes ResultWindow, the second
// closes Settings and empties the history, and the third finds nothing to close and opens
// PauseMenu, which becomes the one entry.
TEST(GuiManager, TheBackKeyWalksTheHistoryAndThenOpensThePauseMenu) {
  GuiDevice device;
  device.Do([&] {
    device.gui->OpenWindow("Settings", true);
    device.gui->OpenWindow("ResultWindow", true);
  });
  // A frame is stepped after each press so that its effect is in place before the checks.
  auto back = [&] {
    device.input->PressCancel();
    device.Step();
  };
  back();
  EXPECT_EQ(device.Showing("ResultWindow"), nullptr);
  EXPECT_NE(device.Showing("Settings"), nullptr);
  EXPECT_EQ(device.Showing("Settings")->TimesOpened(), 1) << "a showing window is not opened again";
  back();
  EXPECT_EQ(device.Showing("Settings"), nullptr);
  EXPECT_TRUE(device.gui->WindowHistory().empty());
  back();
  EXPECT_NE(device.Showing("PauseMenu"), nullptr);
  EXPECT_EQ(device.gui->WindowHistory().size(), 1u);

  // A window re-shown later is the same instance.
  device.Do([&] { device.gui->OpenWindow("Settings", false); });
  // Settings, ResultWindow and PauseMenu make three: closing only hid the first two, so opening
  // Settings again raises its open count to 2 and adds no instance.
  EXPECT_EQ(device.gui->WindowStack().size(), 3u);
  EXPECT_EQ(device.Showing("Settings")->TimesOpened(), 2);
}

// The second argument of OpenWindow decides whether the window enters the history. ResultWindow
// was opened last but with false, so the history still ends in Settings, and that is what a null
// argument closes.
TEST(GuiManager, ClosingWithNoneClosesTheHistorysWindowNotTheLastOpened) {
  GuiDevice device;
  device.Do([&] {
    device.gui->OpenWindow("Settings", true);
    device.gui->OpenWindow("ResultWindow", false);
    device.gui->CloseWindow(nullptr);
  });
  EXPECT_EQ(device.Showing("Settings"), nullptr);
  EXPECT_NE(device.Showing("ResultWindow"), nullptr);
}

// The two ways to close differ on a miss: an unknown header passes without a log line, while a
// window that is not in the stack is logged once. Settings stays open through both.
TEST(GuiManager, ClosingAnUnknownWindowChangesNothing) {
  GuiDevice device;
  device.Do([&] {
    device.gui->OpenWindow("Settings", true);
    device.gui->CloseWindowByHeader("NoSuchWindow");
  });
  EXPECT_NE(device.Showing("Settings"), nullptr);
  EXPECT_EQ(device.log.Count("COULDN'T FIND WINDOW"), 0u);
  // A template was never created, so it is not among the windows to close.
  device.Do([&] { device.gui->CloseWindow(device.gui->getWindowByHeader("ResultWindow")); });
  EXPECT_EQ(device.log.Count("COULDN'T FIND WINDOW"), 1u);
  EXPECT_NE(device.Showing("Settings"), nullptr);
}

// ClosePopUp(true) goes by order of creation, not by what is visible. Popup b was created last and
// is already hidden, so the call lands on b and leaves a showing, although a was opened more
// recently.
TEST(GuiManager, ClosingTheLastPopupClosesTheLastCreatedEvenWhenHidden) {
  GuiDevice device;
  UGUI::GuiPopUpBase* a = nullptr;
  UGUI::GuiPopUpBase* b = nullptr;
  device.Do([&] {
    UGUI::GuiPopUpBase* source = device.gui->getPopupByName("RevivePopup");
    device.gui->OpenPopUp(source);  // a template: each open by reference makes a copy
    device.gui->OpenPopUp(source);
    ASSERT_EQ(device.gui->PopUpStack().size(), 2u);
    a = device.gui->PopUpStack()[0].Get();
    b = device.gui->PopUpStack()[1].Get();
    b->Close();
    // Here a is already an instance and not a template, so it is reopened without a copy and the
    // stack still holds two.
    device.gui->OpenPopUp(a);
    device.gui->ClosePopUp(true);
  });
  EXPECT_TRUE(a->Owner().ActiveSelf());
  EXPECT_FALSE(b->Owner().ActiveSelf());
  EXPECT_EQ(device.gui->PopUpStack().size(), 2u);
}

TEST(GuiManager, MessagesLeaveAfterTheirDurationAndADurationOfZeroStaysUntilHidden) {
  GuiDevice device;
  // These references can still be asked IsAlive after their message is gone, which a raw pointer
  // could not.
  engine::ObjectRef roomCleared, died;
  device.Do([&] {
    const GuiPort& port = GuiPort::Of(device.runtime);
    // Both messages use one template and are up together, so each needs its own instance and its
    // own duration.
    roomCleared = port.ShowTextMessage("MatchEndMessage", "ROOM CLEARED", 0, false);
    died = port.ShowTextMessage("MatchEndMessage", "YOU DIED", 5, true);
  });
  ASSERT_TRUE(roomCleared.IsAlive());
  ASSERT_TRUE(died.IsAlive());
  auto* cleared = dynamic_cast<UGUI::GuiMessageBase*>(roomCleared.Get());
  EXPECT_EQ(cleared->Owner().GetComponent<engine::Text>()->text, "ROOM CLEARED");
  EXPECT_EQ(cleared->Owner().Parent(), &device.gui->AlwaysOnTopCanvas->Owner());
  EXPECT_EQ(device.gui->MessageStack().size(), 2u);

  // At 60 frames a second, 4.9 seconds are 294 frames, just short of the 300 that make up 5
  // seconds. The 0.2 seconds after that add 12, which brings the total to 306 and past the end.
  device.StepSeconds(4.9);
  EXPECT_TRUE(died.IsAlive());
  device.StepSeconds(0.2);
  EXPECT_FALSE(died.IsAlive());
  EXPECT_TRUE(roomCleared.IsAlive()) << "a message with duration 0 and no self-hiding stays";
  EXPECT_EQ(device.gui->MessageStack().size(), 1u);

  // A message with no duration leaves only when hidden through its reference; the frame after the
  // call lets the removal finish before the check.
  device.Do([&] { GuiPort::Of(device.runtime).HideMessage(roomCleared); });
  device.Step();
  EXPECT_FALSE(roomCleared.IsAlive());
  EXPECT_TRUE(device.gui->MessageStack().empty());

  // An unknown template gives no message.
  device.Do(
      [&] { EXPECT_FALSE(GuiPort::Of(device.runtime).ShowTextMessage("Nope", "x", 1, true).IsAlive()); });
}

// The menu and HUD canvases are always opposite to each other, while windows, popups and the
// always-on-top canvas stay enabled in both states.
TEST(GuiManager, TheStateSwitchesTheMenuAndHudCanvasesOnly) {
  GuiDevice device;
  auto on = [&](const engine::Ref<engine::Canvas>& canvas) { return canvas->Enabled(); };
  EXPECT_EQ(device.gui->GuiState, GUISTATES::MAINMENU);
  // The device starts in MAINMENU, so this order covers both directions and a return to GAME.
  for (GUISTATES state : {GUISTATES::GAME, GUISTATES::MAINMENU, GUISTATES::GAME}) {
    device.Do([&] { device.gui->ChangeState(state); });
    const bool game = state == GUISTATES::GAME;
    EXPECT_EQ(on(device.gui->HUDControlsCanvas), game);
    EXPECT_EQ(on(device.gui->HUDOverlayCanvas), game);
    EXPECT_EQ(on(device.gui->MenuCanvas), !game);
    EXPECT_EQ(on(device.gui->MenuOverlayCanvas), !game);
    EXPECT_TRUE(on(device.gui->WindowCanvas) && on(device.gui->PopUpCanvas) &&
                on(device.gui->AlwaysOnTopCanvas));
  }
}

// Exactly one of the two screens is expected in each case: the consent screen, or else the loading
// screen. GDPRSeen must read "True" in that very case, and a missing AllowAnalytics does not count
// as a refusal.
TEST(GuiManager, TheConsentScreenShowsUntilConsentWasGivenAndNotRefused) {
  struct Case {
    const char* name;
    std::function<void(engine::PreferencesStore&)> prefs;
    bool consentScreen;
  };
  const std::vector<Case> cases = {
      {"first start", [](engine::PreferencesStore&) {}, true},
      {"seen", [](engine::PreferencesStore& p) { p.SetString("GDPRSeen", "True"); }, false},
      {"seen, in another case", [](engine::PreferencesStore& p) { p.SetString("GDPRSeen", "true"); }, true},
      {"seen and allowed",
       [](engine::PreferencesStore& p) {
         p.SetString("GDPRSeen", "True");
         p.SetString("AllowAnalytics", "True");
       },
       false},
      {"seen and refused",
       [](engine::PreferencesStore& p) {
         p.SetString("GDPRSeen", "True");
         p.SetString("AllowAnalytics", "False");
       },
       true},
  };
  for (const Case& c : cases) {
    // Consent::Absent keeps the fixture from storing GDPRSeen itself, so the case's preferences
    // alone decide. The loading screen is left open because its presence is half of the result.
    GuiDevice device(GuiDevice::Consent::Absent, c.prefs, /*closeLoadingScreen=*/false);
    EXPECT_EQ(UGUI::GDPRScreen::Instance(device.runtime) != nullptr, c.consentScreen) << c.name;
    EXPECT_EQ(LoadingScreen::instance(device.runtime) != nullptr, !c.consentScreen) << c.name;
  }
}

// The first manager must stay the instance, since the device's other pointers refer to it. The two
// frames give the second one time to start and remove itself.
TEST(GuiManager, ASecondManagerOnTheDeviceRemovesItself) {
  GuiDevice device;
  device.Do([&] { device.runtime.Content().Instantiate("ui/GuiManager"); });
  device.Step(2);
  EXPECT_EQ(GuiManager::Instance(device.runtime), device.gui);
  EXPECT_EQ(device.runtime.FindObjectsOfType<GuiManager>().size(), 1u);
}

}  // namespace
}  // namespace tamo::guitest
