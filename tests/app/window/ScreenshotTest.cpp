// The real executable in a real window: under Xvfb with Mesa's software OpenGL it hosts a
// match (its bot answers the skill choice offered at the start, which would cover the
// room), draws the start room and saves its last frame; the picture is then checked by
// its statistics (how much floor, wall, player and HUD colour there is, and where), never
// against a stored image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/LogSink.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/prefs/Profile.h"
#include "engine/render/AtlasImage.h"
#include "tests/app/window/XSession.h"
#include "tools/artgen/Palette.h"

namespace tamo::app {
namespace {

using xsession::FindOnPath;
using xsession::Near;
using xsession::VirtualDisplay;

// Each palette: the usual one and the one for colour-blind players, chosen in the settings.
class WindowedRun : public ::testing::TestWithParam<bool> {};

TEST_P(WindowedRun, DrawsTheStartRoomThePlayerAndTheHud) {
  const bool colourBlind = GetParam();
  const artgen::Colours& palette = colourBlind ? artgen::ColourBlind : artgen::Usual;
  const artgen::Colours& other = colourBlind ? artgen::Usual : artgen::ColourBlind;
  std::filesystem::path xvfb = FindOnPath("Xvfb");
  if (xvfb.empty())
    GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): the windowed run is not tried";
  VirtualDisplay display(xvfb);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";

  std::filesystem::path dir =
      std::filesystem::path(TAMO_TEST_OUTPUT) / (colourBlind ? "windowed-run-colour-blind" : "windowed-run");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::path shot = dir / "start-room.png";
  // Builds in other folders of the machine run this too: a port of each one's own.
  int port = 28200 + static_cast<int>(std::hash<std::string>{}(dir.string()) % 500);
  // The consent screen was answered before: nothing covers the room.
  xsession::GiveConsent(dir / "config", "window");
  if (colourBlind) {
    engine::LogSink sink;
    engine::PreferencesStore prefs(engine::PreferencesPath("window", dir / "config"), sink);
    prefs.SetString("ColourBlindPalette", "True");
    ASSERT_TRUE(prefs.Save());
  }
  // Mesa's driver and libdbus keep a few allocations to the end of the process; they are
  // the system's, so leak checking is off for this one run (address checks stay on).
  std::string command = "DISPLAY=" + display.Name() +
                        " LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"
                        " XDG_CONFIG_HOME='" +
                        (dir / "config").string() +
                        "' '" TAMO_EXECUTABLE "' --host --listen 127.0.0.1 --port " + std::to_string(port) +
                        " --bot --frames 150 --seed 1 --profile window --screenshot '" + shot.string() +
                        "' > '" + (dir / "out.txt").string() + "' 2>&1";
  int status = std::system(command.c_str());
  std::ifstream log(dir / "out.txt");
  std::string output((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  ASSERT_EQ(status, 0) << output;
  EXPECT_EQ(output.find("no window"), std::string::npos) << output;
  EXPECT_NE(output.find("tamo: 150 frames"), std::string::npos) << output;

  std::string error;
  std::optional<engine::PixelImage> image = engine::LoadPng(shot, error);
  ASSERT_TRUE(image) << error;
  ASSERT_EQ(image->width, 1280);
  ASSERT_EQ(image->height, 720);
  std::size_t floor = 0, wall = 0, player = 0, hudHealth = 0, otherHealth = 0;
  double playerX = 0, playerY = 0;
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) {
      const std::uint8_t* p =
          &image->rgba[(static_cast<std::size_t>(y) * 1280 + static_cast<std::size_t>(x)) * 4];
      if (Near(p, artgen::Palette::Floor)) ++floor;
      if (Near(p, artgen::Palette::Wall)) ++wall;
      // The HUD's health bar stands in the top left corner.
      if (x < 1280 / 3 && y < 720 / 6 && Near(p, palette.health, 12)) ++hudHealth;
      if (x < 1280 / 3 && y < 720 / 6 && Near(p, other.health, 12)) ++otherHealth;
      if (Near(p, palette.player, 20)) {
        ++player;
        playerX += x;
        playerY += y;
      }
    }
  }
  const double total = 1280.0 * 720.0;
  EXPECT_GT(floor / total, 0.2) << "the room's floor fills much of the screen";
  EXPECT_GT(wall / total, 0.005) << "its walls show";
  EXPECT_GT(hudHealth, 2000u) << "the HUD's health bar is drawn in its corner, in the palette's colour";
  EXPECT_EQ(otherHealth, 0u) << "and not in the other palette's";
  ASSERT_GT(player, 300u) << "the host's own player is drawn";
  // The camera rig keeps to the room's middle across it and follows the player along it,
  // looking ahead from behind: the player stands on screen, a little above the middle.
  const double x = playerX / static_cast<double>(player), y = playerY / static_cast<double>(player);
  EXPECT_GT(x, 1280 * 0.1);
  EXPECT_LT(x, 1280 * 0.9);
  EXPECT_GT(y, 720 * 0.25) << "the camera follows the player";
  EXPECT_LT(y, 720 * 0.55);
}

INSTANTIATE_TEST_SUITE_P(Palettes, WindowedRun, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? std::string("ColourBlind") : std::string("Usual");
                         });

}  // namespace
}  // namespace tamo::app
