// The game as a player starts it: the real executable in a window under Xvfb with Mesa's
// software OpenGL, at its consent screen. The consent and Host buttons are clicked with the
// X server's own pointer at the rectangles the same templates take when laid out here at
// the window's size; then the device's bot plays the match hosted from the menu while the
// screen is read back and checked by its colours, never against a stored image.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/GameDevice.h"
#include "app/PlayerShell.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/gui/GDPRScreen.h"
#include "tests/app/window/XSession.h"
#include "tools/artgen/Palette.h"

namespace tamo::app {
namespace {

using namespace xsession;

// The authored colour of the menu's buttons, (0.2, 0.6, 1).
constexpr artgen::Rgb ButtonBlue{51, 153, 255};

struct Point {
  int x = 0, y = 0;
};

// A point of a control in X's pixels (from the top left), as the menu lays it out on a
// screen of the window's size: halfway up, near its left end, away from its centred label.
Point PointOf(engine::Runtime& runtime, const std::string& root, const std::string& child) {
  engine::SceneObject* object = runtime.FindObjectByName(root);
  engine::Transform* found = object ? object->GetTransform().Find(child) : nullptr;
  const auto* rect = found ? found->Owner().GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return {-1, -1};
  const engine::Rect area = rect->ScreenRect();
  return {static_cast<int>(area.x + area.width * 0.1f),
          VirtualDisplay::Height - static_cast<int>(area.Center().y)};
}

// Where Accept and Host are: the consent screen and the main menu of a fresh profile.
void LayOutTheMenu(Point& accept, Point& host) {
  Options options;
  options.menu = true;
  options.seed = 1;
  options.content = TAMO_SOURCE_DIR "/content";
  GameDevice device(options, {}, "");
  PlayerShell shell(device);
  shell.Build();
  engine::Ui(device.runtime()).SetScreen({VirtualDisplay::Width, VirtualDisplay::Height});
  std::string error;
  ASSERT_TRUE(device.Begin(error)) << error;
  auto stepUntil = [&](const std::function<bool()>& done) {
    for (int frame = 0; frame < 600 && !done(); ++frame) {
      device.Step(1.0 / 60);
      shell.AfterStep();
    }
    return done();
  };
  ASSERT_TRUE(stepUntil([&] { return UGUI::GDPRScreen::Instance(device.runtime()) != nullptr; }));
  device.Step(1.0 / 60);  // laid out
  accept = PointOf(device.runtime(), "GDPRScreen", "Accept");
  shell.Confirm();
  ASSERT_TRUE(stepUntil([&] { return shell.MenuShown(); }));
  device.Step(1.0 / 60);
  host = PointOf(device.runtime(), "MainMenu", "Host");
  ASSERT_GE(accept.x, 0);
  ASSERT_GE(host.x, 0);
}

// Reads the screen until `seen` says yes or the game ends; false after `seconds`, with
// the last screen read kept in `last`.
bool WatchUntil(GameProcess& game, const std::string& display, double seconds,
                const std::function<bool(const Screen&)>& seen, const std::filesystem::path& last) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::optional<Screen> screen;
  while (game.Running() && std::chrono::steady_clock::now() < until) {
    std::string error;
    screen = Grab(display, error);
    if (!screen) {
      ADD_FAILURE() << error;
      return false;
    }
    if (seen(*screen)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  if (screen) Keep(*screen, last);
  return false;
}

TEST(MenuInAWindow, ConsentAndHostAreClickedThenTheBotPlaysTheMatchToItsEnd) {
  const std::filesystem::path xvfb = FindOnPath("Xvfb"), xdotool = FindOnPath("xdotool");
  if (xvfb.empty() || xdotool.empty() || FindOnPath("xwd").empty())
    GTEST_SKIP() << "Xvfb, xdotool or xwd is not installed (Debian packages xvfb, xdotool, x11-apps): "
                    "the windowed menu is not tried";
  Point accept, host;
  ASSERT_NO_FATAL_FAILURE(LayOutTheMenu(accept, host));

  VirtualDisplay display(xvfb);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  const std::filesystem::path dir = std::filesystem::path(TAMO_TEST_OUTPUT) / "menu-in-a-window";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  // Builds in other folders of the machine run this too: a port of each one's own.
  const int port = 28700 + static_cast<int>(std::hash<std::string>{}(dir.string()) % 500);
  GameProcess game({TAMO_EXECUTABLE, "--bot", "--rooms", "2", "--listen", "127.0.0.1", "--port",
                    std::to_string(port), "--seed", "1", "--profile", "first-start"},
                   GameEnvironment(display.Name(), dir / "config"), dir / "out.txt");

  auto blueAt = [](Point at) {
    return [at](const Screen& screen) { return Near(screen.At(at.x, at.y), ButtonBlue); };
  };
  ASSERT_TRUE(WatchUntil(game, display.Name(), 30, blueAt(accept), dir / "consent.png"))
      << "no consent screen\n"
      << game.Output();
  ASSERT_TRUE(Click(xdotool, display.Name(), accept.x, accept.y));
  ASSERT_TRUE(WatchUntil(game, display.Name(), 15, blueAt(host), dir / "menu.png")) << "no main menu\n"
                                                                                    << game.Output();
  ASSERT_TRUE(Click(xdotool, display.Name(), host.x, host.y));

  // The match: the menu is gone, the room's floor fills the screen, and the player and the
  // enemies it fights are drawn.
  std::size_t floor = 0, player = 0, enemies = 0;
  const bool fighting = WatchUntil(
      game, display.Name(), 45,
      [&](const Screen& screen) {
        const int w = screen.width, h = screen.height;
        if (Near(screen.At(host.x, host.y), ButtonBlue)) return false;
        floor = CountNear(screen, artgen::Palette::Floor, 12, 0, 0, w, h);
        player = CountNear(screen, artgen::Palette::Player, 20, 0, 0, w, h);
        enemies = CountNear(screen, artgen::Usual.enemy, 20, 0, 0, w, h);
        return floor > static_cast<std::size_t>(w * h / 5) && player > 200 && enemies > 100;
      },
      dir / "match.png");
  EXPECT_TRUE(fighting) << "last screen read: floor " << floor << ", player " << player << ", enemies "
                        << enemies << " pixels";

  const std::optional<int> status = game.Wait(60);
  const std::string output = game.Output();
  ASSERT_TRUE(status.has_value()) << "the run did not end with its match\n" << output;
  EXPECT_EQ(*status, 0) << output;
  EXPECT_EQ(output.find("no window"), std::string::npos) << output;
  EXPECT_NE(output.find("tamo: match VICTORY, room 2"), std::string::npos) << output;
  EXPECT_NE(output.find(", host on port " + std::to_string(port) + ", 1 player"), std::string::npos)
      << output;
}

}  // namespace
}  // namespace tamo::app
