// What the windowed tests need of X: an Xvfb server of their own, the real executable
// started on it, real pointer clicks (xdotool) and the screen read back (xwd).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/artgen/Palette.h"

namespace tamo::app::xsession {

// The program's full path on PATH, or empty.
std::filesystem::path FindOnPath(const std::string& program);

// An X server of our own on a display it picks itself; stopped with the test.
class VirtualDisplay {
 public:
  static constexpr int Width = 1280, Height = 720;

  explicit VirtualDisplay(const std::filesystem::path& xvfb);
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  const std::string& Name() const { return _display; }

 private:
  pid_t _pid = -1;
  std::string _display;
};

// One process of the game with its output in a file; killed if still running at the end.
class GameProcess {
 public:
  // `env` adds to (or replaces in) this process's environment.
  GameProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
              const std::filesystem::path& output);
  ~GameProcess();
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  bool Running();
  // Waits up to `seconds`; the exit status, or nothing (the process is then killed).
  std::optional<int> Wait(double seconds);
  std::string Output() const;

 private:
  pid_t _pid = -1;
  std::optional<int> _status;
  std::filesystem::path _output;
};

// The screen as the X server has it, in RGB rows from the top.
struct Screen {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  const std::uint8_t* At(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)) *
                3];
  }
};
std::optional<Screen> Grab(const std::string& display, std::string& error);
// Keeps a screen as a PNG, to look at when a check of it fails.
void Keep(const Screen& screen, const std::filesystem::path& file);

bool Near(const std::uint8_t* pixel, artgen::Rgb colour, int tolerance = 12);
// Pixels near `colour` within the rectangle [x0, x1) x [y0, y1) of the screen.
std::size_t CountNear(const Screen& screen, artgen::Rgb colour, int tolerance, int x0, int y0, int x1,
                      int y1);

// A left click at a point of the screen (pixels from the top left), through the X server's
// own pointer.
bool Click(const std::filesystem::path& xdotool, const std::string& display, int x, int y);

// A profile that has answered the consent screen already (yes), so a run of it starts
// without that screen.
void GiveConsent(const std::filesystem::path& config, const std::string& profile);

// An environment for the game under Xvfb: Mesa's software GL, no sound card, the profile
// folder; leak checking off (Mesa's driver and libdbus keep a few allocations to the end
// of the process; they are the system's), address checks stay on.
std::map<std::string, std::string> GameEnvironment(const std::string& display,
                                                   const std::filesystem::path& config);

}  // namespace tamo::app::xsession
