/*
 * Checks UI commands as authored buttons would send them: a command name with a parameter text,
 * sent through a GuiDevice. Except for the escaping test, which calls a plain function, the tests
 * read the outcome back from the windows and popups showing, the log, the preferences or the
 * platform, and some also from the device's event count. That count is compared with a baseline
 * read just before the call, so events from start-up do not matter. Focus changes and key presses
 * are posted first and take effect in the Step that follows.
 */
#include <gtest/gtest.h>

#include "engine/platform/Platform.h"
#include "game/gui/GDPRScreen.h"
#include "game/settings/ProfileManager.h"
#include "tests/game/gui/GuiTestSupport.h"

namespace tamo::guitest {
namespace {

using UGUI::GUISTATES;

// Repeats are not merged: two calls must leave two of each log line and two events, so a misspelt
// button shows up on every press.
TEST(UiCommands, AnUnknownCommandIsReportedOnceByNameAndStillCounted) {
  GuiDevice device;
  const int before = device.Events();
  for (int i = 0; i < 2; ++i) device.Call("OpenWindw", "Settings");
  EXPECT_EQ(device.log.Count("METHOD \"OpenWindw\" NOT FOUND, PLEASE CHECK YOUR SPELLING OR IMPLEMENT ONE!"),
            2u);
  EXPECT_EQ(device.log.Count("No UI command is named 'OpenWindw'"), 2u);
  EXPECT_EQ(device.Events() - before, 2);
  EXPECT_EQ(device.Showing("Settings"), nullptr);
  // Names are exact.
  device.Call("openwindow", "Settings");
  EXPECT_EQ(device.Showing("Settings"), nullptr);
}

TEST(UiCommands, WithoutANetworkManagerNothingRunsAndNothingIsCounted) {
  GuiDevice device;
  device.Do([&] { device.runtime.Destroy(&device.network->Owner()); });
  // The step comes before the baseline, so whatever the removal itself might count stays out of
  // the comparison.
  device.Step();
  const int before = device.Events();
  device.Call("OpenWindow", "Settings");
  EXPECT_EQ(device.Showing("Settings"), nullptr);
  EXPECT_EQ(device.Events(), before);
}

// Table of command, parameter text and a predicate for the state afterwards. A row may log an
// error and still pass, because the predicate decides what counts as right.
TEST(UiCommands, EachCommandActsOnItsParameterText) {
  struct Case {
    const char* command;
    const char* parameters;
    std::function<bool(GuiDevice&)> holds;
  };
  // Captures the state by value, since the returned predicate is stored in the table and outlives
  // this call.
  auto stateIs = [](GUISTATES state) { return [state](GuiDevice& d) { return d.gui->GuiState == state; }; };
  // State names are case-sensitive: "GAME" and "1" both lead to GAME, while "Game" and "7" must
  // end in MAINMENU. ExitGame takes "true" and "False" alike, so the case of a truth value does
  // not matter, but "yes" is an error and must not quit.
  const std::vector<Case> cases = {
      {"OpenWindow", "Settings",
       [](GuiDevice& d) { return d.Showing("Settings") && d.gui->WindowHistory().size() == 1; }},
      {"OpenWindow", "NoSuchWindow", [](GuiDevice& d) { return d.gui->WindowStack().empty(); }},
      {"OpenPopup", "RevivePopup", [](GuiDevice& d) { return d.ShowingPopup("RevivePopup") != nullptr; }},
      {"ShowMessage", "basicmessage", [](GuiDevice& d) { return d.gui->MessageStack().size() == 1; }},
      {"SetGUIState", "GAME", stateIs(GUISTATES::GAME)},
      {"SetGUIState", "1", stateIs(GUISTATES::GAME)},
      {"SetGUIState", "Game", stateIs(GUISTATES::MAINMENU)},
      {"SetGUIState", "7", stateIs(GUISTATES::MAINMENU)},
      {"GenericEventSample", "hello",
       [](GuiDevice& d) {
         return d.log.Count("GenericEventSample called by: Tester with parameters: hello") == 1;
       }},
      {"ExitGame", "true", [](GuiDevice& d) { return d.runtime.Device().QuitRequested(); }},
      {"ExitGame", "False", [](GuiDevice& d) { return !d.runtime.Device().QuitRequested(); }},
      {"ExitGame", "yes",
       [](GuiDevice& d) {
         return !d.runtime.Device().QuitRequested() && d.log.Count("'yes' is neither True nor False");
       }},
      {"SkillSelected", "1x", [](GuiDevice& d) { return d.log.Count("'1x' is not a whole number") == 1; }},
      {"SkillSelectionConfirm", "Thick Skin",
       [](GuiDevice& d) {
         return d.log.Count("UI command 'SkillSelectionConfirm' failed: there is no local player");
       }},
  };
  for (const Case& c : cases) {
    // A new device for each row, because rows leave state behind: after ExitGame "true" a shared
    // device would still have its quit request when the "False" row looks for none.
    GuiDevice device;
    const int before = device.Events();
    device.Call(c.command, c.parameters);
    EXPECT_TRUE(c.holds(device)) << c.command << "(" << c.parameters << ")";
    EXPECT_EQ(device.Events() - before, 1) << c.command << ": one event per call, failed or not";
  }
}

TEST(UiCommands, CloseWindowClosesTheCurrentWindowOrTheNamedOne) {
  GuiDevice device;
  device.Call("OpenWindow", "SkillSelectionWindow");
  device.Call("OpenWindow", "Settings");
  // Settings was opened later, so closing by name has to reach the earlier window and leave the
  // newer one showing.
  device.Call("CloseWindow", "SkillSelectionWindow");
  EXPECT_EQ(device.Showing("SkillSelectionWindow"), nullptr);
  EXPECT_NE(device.Showing("Settings"), nullptr);
  // An empty text names no window and means the current one, here Settings.
  device.Call("CloseWindow", "");
  EXPECT_EQ(device.Showing("Settings"), nullptr);
}

TEST(UiCommands, APromptRunsItsTargetAndClosesTheLastPopup) {
  GuiDevice device;
  device.Call("OpenPopup", "RevivePopup");
  // The third argument names the command the prompt runs. The answer "True" is handed on as that
  // command's parameters, and the caller's name stays Tester, as the expected log line shows.
  device.Call("Prompt", "True", "GenericEventSample");
  EXPECT_EQ(device.log.Count("GenericEventSample called by: Tester with parameters: True"), 1u);
  EXPECT_EQ(device.ShowingPopup("RevivePopup"), nullptr);
}

// SkillSelectionConfirm fails on such a device for want of a local player. Declining a revive
// needs none, so it must close the popup without an error in the log.
TEST(UiCommands, ReviveDeclinedWithoutAPlayerClosesThePopup) {
  GuiDevice device;
  device.Call("OpenPopup", "RevivePopup");
  device.Call("Revive_free", "no");
  EXPECT_EQ(device.ShowingPopup("RevivePopup"), nullptr);
  EXPECT_EQ(device.log.Count(engine::LogType::Error), 0u);
}

TEST(UiCommands, TheConsentAnswerIsStoredAndTheScreenGoesUntilItWasARefusal) {
  for (bool allowed : {false, true}) {
    GuiDevice device(GuiDevice::Consent::Absent);
    // Without stored consent the screen must be up first, or its absence after the answer would
    // prove nothing.
    ASSERT_NE(UGUI::GDPRScreen::Instance(device.runtime), nullptr);
    device.Call("GDPRConsent", allowed ? "True" : "False");
    device.Step();
    EXPECT_EQ(UGUI::GDPRScreen::Instance(device.runtime), nullptr);
    EXPECT_EQ(device.runtime.Prefs().GetString("GDPRSeen"), "True");
    EXPECT_EQ(device.runtime.Prefs().GetString("AllowAnalytics"), allowed ? "True" : "False");
    EXPECT_EQ(SettingsManager::Instance(device.runtime)->AllowAnalytics, allowed);
    EXPECT_EQ(Analytics::IsAllowed(device.runtime), allowed);

    // The next start of the device asks again only after a refusal.
    GuiDevice next(GuiDevice::Consent::Absent, [&](engine::PreferencesStore& prefs) {
      // The second device has its own preferences, so the two stored answers are carried over by
      // hand to imitate a restart.
      prefs.SetString("GDPRSeen", device.runtime.Prefs().GetString("GDPRSeen"));
      prefs.SetString("AllowAnalytics", device.runtime.Prefs().GetString("AllowAnalytics"));
    });
    // After a refusal GDPRSeen is "True" as well, yet the screen returns: the seen mark alone does
    // not keep it away, AllowAnalytics has to be "True" too.
    EXPECT_EQ(UGUI::GDPRScreen::Instance(next.runtime) != nullptr, !allowed);
  }
  // An answer that is neither True nor False stores no permission and leaves the screen up, so the
  // player can still answer.
  GuiDevice device(GuiDevice::Consent::Absent);
  device.Call("GDPRConsent", "maybe");
  EXPECT_FALSE(device.runtime.Prefs().HasKey("AllowAnalytics"));
  EXPECT_NE(UGUI::GDPRScreen::Instance(device.runtime), nullptr);
}

TEST(UiCommands, LinksGoOnlyThroughThePlatformsOpener) {
  GuiDevice device;
  std::vector<std::string> opened;
  // Records the address instead of opening anything; returning true reports the opening as
  // successful.
  device.runtime.Device().SetUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  device.input->termsUrl = "https://example.org/terms";
  device.input->privacyUrl = "https://example.org/privacy";
  device.input->supportEmail = "help@example.org";
  device.Call("Terms_External", "");
  device.Call("Privacy_External", "");
  device.Call("Contact_External", "");
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0], "https://example.org/terms");
  EXPECT_EQ(opened[1], "https://example.org/privacy");
  engine::Platform& platform = device.runtime.Device();
  // The fixed part is written out already escaped, colon as %3A and space as %20, so the
  // expectation does not lean wholly on EscapeForMail.
  const std::string subject =
      "Contact%3A%20" + UiInputManager::EscapeForMail(ProfileManager::SupportId(device.runtime));
  // rfind with position 0 can match only at the start, so a result of 0 means the link begins with
  // this text.
  EXPECT_EQ(opened[2].rfind("mailto:help@example.org?subject=" + subject +
                                "&body=Write%20your%20message%20here%2E%0A%0A%0A",
                            0),
            0u)
      << opened[2];
  // The device details follow the fixed text, so they are searched for anywhere in the link, with
  // the model taken from the running platform.
  EXPECT_NE(opened[2].find(UiInputManager::EscapeForMail(platform.DeviceModel() + " : Desktop : ")),
            std::string::npos);

  // A link from authored data with another scheme is refused by the opener's gate.
  device.input->termsUrl = "file:///etc/passwd";
  device.Call("Terms_External", "");
  EXPECT_EQ(opened.size(), 3u);
}

// Letters and digits pass through; the other bytes tried here become a percent sign and two
// upper-case hex digits. A space is %20 rather than a plus, and a two-byte UTF-8 letter gives two
// escapes.
TEST(UiCommands, MailTextsAreEscapedByteForByte) {
  struct Case {
    std::string text, escaped;
  };
  for (const Case& c : {Case{"Ab9", "Ab9"}, Case{"a b", "a%20b"}, Case{"a+b", "a%2Bb"},
                        Case{"&=?", "%26%3D%3F"}, Case{"\n", "%0A"}, Case{"\xC3\xA9", "%C3%A9"}})
    EXPECT_EQ(UiInputManager::EscapeForMail(c.text), c.escaped) << c.text;
}

TEST(UiCommands, LosingFocusTwiceInAMatchOpensTheSettingsOnce) {
  GuiDevice device;
  device.runtime.Device().PostFocus(false);
  device.Step();
  EXPECT_EQ(device.Showing("Settings"), nullptr) << "only during a match";
  device.Call("SetGUIState", "GAME");
  // Focus is regained first so that the next loss is a real change. The loss and the pause then
  // arrive in the same step, and together they may open Settings only once.
  device.runtime.Device().PostFocus(true);
  device.runtime.Device().PostFocus(false);
  device.runtime.Device().PostPause(true);
  device.Step();
  EXPECT_NE(device.Showing("Settings"), nullptr);
  EXPECT_EQ(device.gui->WindowHistory().size(), 1u);
  EXPECT_EQ(device.Showing("Settings")->TimesOpened(), 1);
}

TEST(UiCommands, TheBackKeyIsRefusedWhileALoadingScreenIsUp) {
  // The loading screen is deliberately left up here; the refusal must be logged once, and no pause
  // menu may appear.
  GuiDevice device(GuiDevice::Consent::Given, {}, /*closeLoadingScreen=*/false);
  device.input->PressCancel();
  device.Step();
  EXPECT_EQ(device.Showing("PauseMenu"), nullptr);
  EXPECT_EQ(device.log.Count("Back key ignored while loading"), 1u);
}

TEST(UiCommands, RecordsThatAreNotTheThreeTextsFailWithTheirReason) {
  GuiDevice device;
  // Calls CallInputMethod directly, so that malformed records can be passed in. The first is no
  // JSON at all; the second is a valid object whose parameters value is a number, which must fail
  // for its own reason.
  device.Do([&] {
    device.input->CallInputMethod("OpenWindow", "not json");
    device.input->CallInputMethod("OpenWindow", R"({"parameters": 5})");
  });
  EXPECT_EQ(device.log.Count("the command record is not a JSON object"), 1u);
  EXPECT_EQ(device.log.Count("the command record's \"parameters\" is not a text"), 1u);
  EXPECT_TRUE(device.gui->WindowStack().empty());
}

}  // namespace
}  // namespace tamo::guitest
