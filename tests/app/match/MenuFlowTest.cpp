// A player's device from its main menu: the consent screen, Host and Join pressed through
// the UI's pointer path, quitting back to the menu from the pause menu and hosting again,
// over real UDP on 127.0.0.1. The device is the app's own (GameDevice and PlayerShell),
// stepped frame by frame without a window.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/GameDevice.h"
#include "app/PlayerShell.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiDriver.h"
#include "engine/ui/UiSystem.h"
#include "game/audio/GameSoundsController.h"
#include "game/core/LoadingScreen.h"
#include "game/gui/GDPRScreen.h"
#include "game/gui/GuiManager.h"
#include "game/match/MatchManager.h"
#include "game/match/TamoNetworkManager.h"
#include "game/player/PlayerController.h"

namespace tamo::app {
namespace {

// Each step advances the game by a sixtieth of a second, however long the frame really took.
constexpr double Step = 1.0 / 60.0;
// At sixty steps a second this is 50 seconds of game time, the limit for each wait below.
constexpr int MaxFrames = 3000;

// Leaves the role unset, because on a device with a menu the player's tap on Host or Join chooses
// it. Tests that need a command-line host turn the menu off and set a role on top of these.
Options MenuOptions(std::uint64_t seed, const std::string& profile) {
  Options options;
  options.menu = true;
  options.seed = seed;
  options.profile = profile;
  options.content = TAMO_SOURCE_DIR "/content";
  options.port = 0;  // the system picks a free one: parallel tests never collide
  options.listenHost = "127.0.0.1";
  return options;
}

// A device with its shell, or a bare one (a host of the command line), stepped together.
struct Player {
  explicit Player(const Options& options, bool withShell = true)
      : device(options, std::vector<std::string>{}, "") {
    if (withShell) shell = std::make_unique<PlayerShell>(device);
    // There is no window to give the UI its size, so a fixed one is set here, before the driver's
    // first tap.
    engine::Ui(device.runtime()).SetScreen({1280, 720});
  }
  void Step() {
    // Qualified because inside Player a plain Step names this member function and not the
    // constant.
    device.Step(app::Step);
    // The shell has its turn after the device's, so it sees the frame's finished state.
    if (shell) shell->AfterStep();
  }
  UGUI::GuiManager* Gui() { return UGUI::GuiManager::Instance(device.runtime()); }

  // Declared before the shell, which is built on it: members are destroyed in reverse order, so
  // the shell goes first.
  GameDevice device;
  std::unique_ptr<PlayerShell> shell;
};

// FindObjectsOfType may still return objects that are on their way out. Leaving those out lets a
// test expect exactly 1 while one controller takes over from another.
template <class T>
int CountOf(engine::Runtime& runtime) {
  int live = 0;
  for (T* found : runtime.FindObjectsOfType<T>())
    if (!found->IsDestroying()) ++live;
  return live;
}

class MenuFlow : public ::testing::Test {
 protected:
  // The shell is built before the device begins. A failed Begin is reported with EXPECT, because
  // gtest's ASSERT macros cannot be used in a function that returns a value. The reference stays
  // good when later players are added, since each one lives in its own allocation and only the
  // pointers move.
  Player& Add(const Options& options, bool withShell = true) {
    players.push_back(std::make_unique<Player>(options, withShell));
    if (players.back()->shell) players.back()->shell->Build();
    std::string error;
    EXPECT_TRUE(players.back()->device.Begin(error)) << error;
    return *players.back();
  }
  // Tests the condition before stepping, so one that already holds costs no frame, and once more
  // after the last frame. All players advance together, which is what lets a host answer the
  // client being waited for. The condition runs once per frame, so it may also act, as the pause
  // menu wait does.
  template <class F>
  bool StepUntil(F&& done) {
    for (int frame = 0; frame < MaxFrames; ++frame) {
      if (done()) return true;
      for (auto& player : players) player->Step();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return done();
  }
  // Through the consent screen (the confirm key presses its first button) to the menu.
  void ToTheMenu(Player& player) {
    // A failed ASSERT only returns from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    ASSERT_TRUE(StepUntil([&] { return UGUI::GDPRScreen::Instance(player.device.runtime()) != nullptr; }));
    EXPECT_FALSE(player.shell->MenuShown()) << "the menu waits for the answer";
    player.shell->Back();  // the consent screen takes no back key
    player.Step();         // laid out
    player.Step();
    // Checked two frames after the back key, so a pause menu that it had opened would be on the
    // stack by now.
    EXPECT_TRUE(player.Gui()->WindowStack().empty()) << "no pause menu under the consent screen";
    player.shell->Confirm();
    ASSERT_TRUE(StepUntil([&] { return player.shell->MenuShown(); }));
    player.Step();  // laid out
    EXPECT_EQ(player.device.runtime().Prefs().GetString("GDPRSeen"), "True");
    EXPECT_EQ(player.device.runtime().Prefs().GetString("AllowAnalytics"), "True") << "Accept comes first";
    EXPECT_EQ(player.Gui()->GuiState, UGUI::GUISTATES::MAINMENU);
  }
  // Holds for hosts and clients alike. A running role is not enough: the match manager and the
  // device's own player must exist and the loading screen must be gone before a test taps or
  // counts anything.
  bool InTheMatch(Player& player, NetRole role) {
    return player.device.Role() == role && player.device.State() == RoleState::Running &&
           player.device.Joined() && MatchManager::Instance(player.device.runtime()) &&
           PlayerController::Instance(player.device.runtime()) &&
           !LoadingScreen::instance(player.device.runtime());
  }

  std::vector<std::unique_ptr<Player>> players;
};

TEST_F(MenuFlow, HostFromTheMenuQuitToItFromThePauseMenuAndHostAgain) {
  Player& player = Add(MenuOptions(21, "menu-host"));
  ASSERT_NO_FATAL_FAILURE(ToTheMenu(player));
  engine::Runtime& runtime = player.device.runtime();
  EXPECT_EQ(player.device.Role(), NetRole::None);
  EXPECT_EQ(CountOf<Audio::MenuSoundsController>(runtime), 1);
  EXPECT_EQ(CountOf<engine::AudioListener>(runtime), 1) << "the camera rig hears for the device";

  // The second round shows that quitting leaves nothing behind that stops the device from hosting
  // again. It also opens the pause menu by the other route.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    engine::UiDriver driver(runtime);
    ASSERT_TRUE(driver.Tap("MainMenu/Host")) << driver.Error();
    ASSERT_TRUE(StepUntil([&] { return InTheMatch(player, NetRole::Host); })) << player.device.StatusLine();
    EXPECT_NE(player.device.ListeningPort(), 0);
    EXPECT_EQ(player.Gui()->GuiState, UGUI::GUISTATES::GAME);
    EXPECT_NE(player.device.StatusLine().find(", host on port "), std::string::npos);
    ASSERT_TRUE(StepUntil([&] { return CountOf<Audio::GameSoundsController>(runtime) == 1; }));
    EXPECT_EQ(CountOf<Audio::MenuSoundsController>(runtime), 1)
        << "one controller: the game's replaced the menu's";

    // The back key in a match closes the top window (the skill choice offered at the
    // start), then opens the pause menu, which pauses the match; the gamepad's Start opens
    // it at once.
    int frames = 0;
    // The condition presses a key itself on calls 1, 31, 61 and so on, leaving each press half a
    // second of game time to take effect. The check comes first, so once the menu is open and the
    // game speed is 0 no further press can close it.
    ASSERT_TRUE(StepUntil([&] {
      engine::SceneObject* menu = runtime.FindObjectByName("PauseMenu");
      if (menu && menu->ActiveInHierarchy() && MatchManager::GameSpeed(runtime) == 0) return true;
      if (frames++ % 30 == 0) round == 1 ? player.shell->Back() : player.shell->Pause();
      return false;
    }));
    player.Step();  // laid out
    ASSERT_TRUE(driver.Tap("PauseMenu/Quit")) << driver.Error();
    // Quitting takes more than the tap, so this waits for both the role and the game's sound
    // controller to go before looking at the menu.
    ASSERT_TRUE(StepUntil([&] {
      return player.device.Role() == NetRole::None && CountOf<Audio::GameSoundsController>(runtime) == 0;
    }));
    EXPECT_EQ(player.device.State(), RoleState::Off);
    // The network manager outlives the match and is only inactive here, so the next round can host
    // with it.
    EXPECT_FALSE(TamoNetworkManager::Instance(runtime)->isNetworkActive());
    EXPECT_EQ(player.Gui()->GuiState, UGUI::GUISTATES::MAINMENU);
    EXPECT_EQ(CountOf<Audio::MenuSoundsController>(runtime), 1);
    EXPECT_EQ(player.device.RoleSummary(), ", main menu");
  }
}

TEST_F(MenuFlow, AProfileThatAnsweredTheConsentStartsAtTheMenuWithNothingOverIt) {
  // Does not use Add, because the answers must be in the preferences before the shell is built and
  // the device begins.
  players.push_back(std::make_unique<Player>(MenuOptions(25, "returning")));
  Player& player = *players.back();
  engine::Runtime& runtime = player.device.runtime();
  // The same keys and the same "True" strings that accepting on the consent screen leaves behind.
  runtime.Prefs().SetString("GDPRSeen", "True");
  runtime.Prefs().SetString("AllowAnalytics", "True");
  player.shell->Build();
  std::string error;
  ASSERT_TRUE(player.device.Begin(error)) << error;
  ASSERT_TRUE(StepUntil([&] { return player.shell->MenuShown(); }));
  EXPECT_EQ(UGUI::GDPRScreen::Instance(runtime), nullptr);
  // One second of game time for the loading screen to go away.
  for (int frame = 0; frame < 60; ++frame) player.Step();
  EXPECT_EQ(LoadingScreen::instance(runtime), nullptr) << "the start's loading screen is gone";
  engine::UiDriver driver(runtime);
  ASSERT_TRUE(driver.Tap("MainMenu/Host")) << driver.Error();
  ASSERT_TRUE(StepUntil([&] { return InTheMatch(player, NetRole::Host); })) << player.device.StatusLine();
}

TEST_F(MenuFlow, JoinTakesTheTypedAddressAndALostHostLeavesThePlayerAtTheMenu) {
  Options hostOptions = MenuOptions(31, "host");
  hostOptions.menu = false;
  hostOptions.headless = true;
  hostOptions.role = NetRole::Host;
  Player& host = Add(hostOptions, false);
  // The host must be running first, since the address typed below is made from the port the system
  // gave it.
  ASSERT_TRUE(StepUntil([&] { return InTheMatch(host, NetRole::Host); })) << host.device.StatusLine();

  Player& player = Add(MenuOptions(32, "menu-client"));
  ASSERT_NO_FATAL_FAILURE(ToTheMenu(player));
  engine::Runtime& runtime = player.device.runtime();
  const std::string address = "127.0.0.1:" + std::to_string(host.device.ListeningPort());
  engine::UiDriver driver(runtime);
  ASSERT_TRUE(driver.Tap("MainMenu/Address")) << driver.Error();
  player.Step();
  engine::InputField* field = engine::Ui(runtime).Focused();
  ASSERT_NE(field, nullptr) << "a tap focuses the address field";
  // Insert adds to the text, so the field is emptied first or the address would be joined to what
  // was there.
  field->SetText("");
  field->Insert(address);
  ASSERT_TRUE(driver.Tap("MainMenu/Join")) << driver.Error();
  // Two players: the host's own and this one.
  ASSERT_TRUE(StepUntil([&] {
    return InTheMatch(player, NetRole::Client) && player.device.PlayerCount() == 2;
  })) << player.device.StatusLine();
  EXPECT_EQ(player.device.JoinAddress(), address);
  EXPECT_NE(player.device.StatusLine().find(", client joined " + address + ", 2 players"), std::string::npos)
      << player.device.StatusLine();

  // The host stays among the players and is still stepped after leaving.
  host.device.Leave();
  ASSERT_TRUE(StepUntil([&] { return player.device.Role() == NetRole::None; })) << player.device.StatusLine();
  // A client started with a role on the command line ends as Failed when its host goes; one with a
  // menu returns to Off.
  EXPECT_EQ(player.device.State(), RoleState::Off) << "no failure: the player is at the menu";
  EXPECT_EQ(player.Gui()->GuiState, UGUI::GUISTATES::MAINMENU);
}

TEST_F(MenuFlow, HostingOnAPortInUseLeavesThePlayerAtTheMenuWithAMessage) {
  Options hostOptions = MenuOptions(41, "host");
  hostOptions.menu = false;
  hostOptions.headless = true;
  hostOptions.role = NetRole::Host;
  Player& host = Add(hostOptions, false);
  ASSERT_TRUE(StepUntil([&] { return InTheMatch(host, NetRole::Host); })) << host.device.StatusLine();

  Options options = MenuOptions(42, "menu-host");
  // The running host already holds this port on the same address, so a second listener cannot open
  // it.
  options.port = host.device.ListeningPort();
  Player& player = Add(options);
  ASSERT_NO_FATAL_FAILURE(ToTheMenu(player));
  engine::UiDriver driver(player.device.runtime());
  ASSERT_TRUE(driver.Tap("MainMenu/Host")) << driver.Error();
  ::testing::internal::CaptureStderr();
  // A fixed number of frames and not StepUntil: the expected end, no role and state Off, is also
  // how things stand before the attempt, so a wait for it would succeed at once.
  for (int frame = 0; frame < 30; ++frame) player.Step();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(player.device.Role(), NetRole::None);
  EXPECT_EQ(player.device.State(), RoleState::Off) << "no failure: the player is at the menu";
  EXPECT_EQ(player.Gui()->GuiState, UGUI::GUISTATES::MAINMENU);
  const std::string text = "Could not host a match on port " + std::to_string(*options.port) + ".";
  EXPECT_NE(said.find("tamo: " + text), std::string::npos) << said;
  ASSERT_EQ(player.Gui()->MessageStack().size(), 1u);
}

}  // namespace
}  // namespace tamo::app
