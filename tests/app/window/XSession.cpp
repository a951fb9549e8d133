/*
 * Runs an X session for the windowed tests out of child processes: a virtual display, the game
 * itself, and small tools that read the screen and move the pointer. A test finds the programs
 * first, starts the display and checks that it got a name, then passes that name to the game's
 * environment, to Grab and to Click. Children are made with fork and exec and are waited for, so
 * none is left behind as a zombie. The game's output goes to a file, which can be read while it
 * still runs.
 */
#include "tests/app/window/XSession.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/LogSink.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/prefs/Profile.h"
#include "engine/render/AtlasImage.h"

namespace tamo::app::xsession {

namespace {

// Runs a program on the display to its end; its exit status, or -1. What it writes on
// stdout is kept in `output` when asked for (through a pipe: a screen is megabytes).
int RunQuietly(const std::vector<std::string>& args, const std::string& display,
               std::vector<std::uint8_t>* output = nullptr) {
  // The pipe is made even when no output is wanted: the child then closes its ends before the
  // exec, and the parent's read simply finds the end of the data.
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    setenv("DISPLAY", display.c_str(), 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(output ? fds[1] : null, 1);
    dup2(null, 2);
    close(fds[0]);
    close(fds[1]);
    // The pointers borrow the strings in `args`, which stay alive until execv replaces the
    // process. The list must end in a null pointer, and execv does not search PATH, so the first
    // argument has to be a full path.
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only if the exec failed. _exit leaves without running the test program's own exit
    // handlers or flushing its buffers a second time.
    _exit(127);
  }
  // While the parent holds a write end, read would never report the end of the data and the loop
  // below would hang.
  close(fds[1]);
  std::uint8_t buffer[1 << 16];
  // Drained before waiting: a child whose output is larger than the pipe holds blocks until
  // someone reads, so waiting first would lock both up.
  for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;)
    if (output) output->insert(output->end(), buffer, buffer + got);
  close(fds[0]);
  int status = 0;
  // A failed fork is ruled out first, because waitpid with -1 would wait for any child, such as
  // the display or the game. A child ended by a signal counts as -1 too.
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Each byte is widened to unsigned before its shift, as a top byte of 128 or more would not fit a
// signed int. The bytes 0, 0, 5, 0 give 5 * 256 = 1280.
std::uint32_t BigEndian32(const std::uint8_t* at) {
  return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}

// Counts the zero bits below a colour mask: 0xff0000 gives 16. An empty mask gives 0, where the
// loop would otherwise never end.
int ShiftOf(std::uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1u) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

}  // namespace

// The first folder with an executable of that name wins. Empty entries in PATH are skipped, and an
// unset PATH gives an empty result, which the tests take as a reason to skip.
std::filesystem::path FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    std::filesystem::path candidate = std::filesystem::path(folder) / program;
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Xvfb picks a free display number itself and reports it through the pipe, so runs side by side do
// not collide. When anything fails the name stays empty, which callers must check before using the
// display.
VirtualDisplay::VirtualDisplay(const std::filesystem::path& xvfb) {
  int fds[2];
  if (pipe(fds) != 0) return;
  _pid = fork();
  if (_pid == 0) {
    // The number 3 has to match the one given after -displayfd below.
    dup2(fds[1], 3);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    const std::string screen = std::to_string(Width) + "x" + std::to_string(Height) + "x24";
    execl(xvfb.c_str(), "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's write end closed, an Xvfb that dies before it is ready ends the read below
  // with 0 bytes in place of blocking it for good.
  close(fds[1]);
  // Xvfb writes the display's number once it accepts clients.
  char buffer[16] = {};
  ssize_t got = read(fds[0], buffer, sizeof buffer - 1);
  close(fds[0]);
  // The newline at the end is dropped if it is there: the three bytes "99\n" become ":99".
  if (got > 0)
    _display = ":" + std::string(buffer, static_cast<std::size_t>(got - (buffer[got - 1] == '\n')));
}

// SIGTERM lets Xvfb shut down in order and remove its lock file; the wait then reaps it.
VirtualDisplay::~VirtualDisplay() {
  if (_pid > 0) {
    kill(_pid, SIGTERM);
    waitpid(_pid, nullptr, 0);
  }
}

// Starts the game and returns at once. If the fork fails, _pid is negative and Running says no; if
// the exec fails, the child ends with status 127.
GameProcess::GameProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                         const std::filesystem::path& output)
    : _output(output) {
  _pid = fork();
  if (_pid == 0) {
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    // Both streams share one open file and so one position in it, which keeps them from
    // overwriting each other. An earlier run's text is cut off.
    int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
}

// Running also reaps a game that has ended by itself, so the kill only goes to a process that is
// still this one's child.
GameProcess::~GameProcess() {
  if (Running()) {
    kill(_pid, SIGKILL);
    waitpid(_pid, nullptr, 0);
  }
}

// Polls without blocking. The call that first sees the end reaps the child and stores its status,
// and later calls answer from that without waiting on the id again. An end by signal becomes 128
// plus its number, so SIGKILL (9) reads as 137.
bool GameProcess::Running() {
  if (_pid <= 0 || _status) return false;
  int status = 0;
  if (waitpid(_pid, &status, WNOHANG) != _pid) return true;
  _status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return false;
}

std::optional<int> GameProcess::Wait(double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (Running() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Asked once more, as the game may have ended during the last sleep. Past the deadline it is
  // killed and reaped, and _pid is cleared so that the destructor cannot signal a process that has
  // since been given the same id.
  if (Running()) {
    kill(_pid, SIGKILL);
    waitpid(_pid, nullptr, 0);
    _pid = -1;
    return std::nullopt;
  }
  return _status;
}

std::string GameProcess::Output() const {
  std::ifstream in(_output);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// xwd's file: a header of big-endian 32-bit fields, the window's name, the colour map,
// then the pixels in the server's own layout (here 32 bits a pixel, by the header's masks).
std::optional<Screen> Grab(const std::string& display, std::string& error) {
  static const std::filesystem::path xwd = FindOnPath("xwd");
  if (xwd.empty()) {
    error = "xwd is not installed (Debian package x11-apps)";
    return std::nullopt;
  }
  std::vector<std::uint8_t> data;
  if (RunQuietly({xwd.string(), "-root", "-silent"}, display, &data) != 0) {
    error = "xwd could not read the screen of " + display;
    return std::nullopt;
  }
  // The highest field read below is number 19, which ends at byte 80, so 100 bytes cover them all.
  if (data.size() < 100) {
    error = "xwd wrote no header";
    return std::nullopt;
  }
  auto field = [&](int index) { return BigEndian32(&data[static_cast<std::size_t>(index) * 4]); };
  const std::uint32_t headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
  const std::uint32_t bitsPerPixel = field(11), bytesPerLine = field(12);
  const std::uint32_t red = field(14), green = field(15), blue = field(16), colours = field(19);
  // The header's size takes in the window's name, and each colour map entry is 12 bytes: a header
  // of 104 with 256 colours puts the pixels at 3176.
  const std::size_t pixels = headerSize + std::size_t{colours} * 12;
  if (bitsPerPixel != 32 || data.size() < pixels + std::size_t{bytesPerLine} * height) {
    error = "xwd wrote an image of " + std::to_string(bitsPerPixel) + " bits a pixel, or a short one";
    return std::nullopt;
  }
  Screen screen;
  screen.width = static_cast<int>(width);
  screen.height = static_cast<int>(height);
  screen.rgb.resize(std::size_t{width} * height * 3);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Rows are found by bytesPerLine and not by width * 4, since the server may pad them.
      const std::uint8_t* at = &data[pixels + std::size_t{y} * bytesPerLine + std::size_t{x} * 4];
      const std::uint32_t value = byteOrder == 0
                                      ? std::uint32_t{at[0]} | (std::uint32_t{at[1]} << 8) |
                                            (std::uint32_t{at[2]} << 16) | (std::uint32_t{at[3]} << 24)
                                      : BigEndian32(at);
      std::uint8_t* out = &screen.rgb[(std::size_t{y} * width + x) * 3];
      // With the mask 0xff0000 the value 0x3399ff gives 0x33, so 51. The cast keeps eight bits,
      // which suits masks of eight bits a channel.
      out[0] = static_cast<std::uint8_t>((value & red) >> ShiftOf(red));
      out[1] = static_cast<std::uint8_t>((value & green) >> ShiftOf(green));
      out[2] = static_cast<std::uint8_t>((value & blue) >> ShiftOf(blue));
    }
  }
  return screen;
}

void Keep(const Screen& screen, const std::filesystem::path& file) {
  engine::PixelImage image;
  image.width = screen.width;
  image.height = screen.height;
  image.rgba.reserve(screen.rgb.size() / 3 * 4);
  for (std::size_t i = 0; i < screen.rgb.size(); i += 3)
    image.rgba.insert(image.rgba.end(), {screen.rgb[i], screen.rgb[i + 1], screen.rgb[i + 2], 255});
  std::string error;
  engine::SavePng(file, image, error);
}

// Each channel is compared by itself, with the limit included: for a red of 51 and a tolerance of
// 12, 63 still matches and 64 does not.
bool Near(const std::uint8_t* pixel, artgen::Rgb colour, int tolerance) {
  return std::abs(pixel[0] - colour.r) <= tolerance && std::abs(pixel[1] - colour.g) <= tolerance &&
         std::abs(pixel[2] - colour.b) <= tolerance;
}

// The right and bottom edges are left out and the rectangle is cut to the screen, so one that lies
// outside or is turned around counts 0.
std::size_t CountNear(const Screen& screen, artgen::Rgb colour, int tolerance, int x0, int y0, int x1,
                      int y1) {
  std::size_t count = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, screen.height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, screen.width); ++x)
      if (Near(screen.At(x, y), colour, tolerance)) ++count;
  return count;
}

// One xdotool command does it all, with --sync waiting for the pointer to move before the press.
// True means that xdotool exited with 0, not that the game reacted.
bool Click(const std::filesystem::path& xdotool, const std::string& display, int x, int y) {
  // Held for a moment, so the press and the release reach the game in frames of their own.
  return RunQuietly({xdotool.string(), "mousemove", "--sync", std::to_string(x), std::to_string(y),
                     "mousedown", "1", "sleep", "0.15", "mouseup", "1"},
                    display) == 0;
}

// Has to run before the game starts, with the same profile name and the folder the game gets as
// XDG_CONFIG_HOME, or the consent screen will still be shown.
void GiveConsent(const std::filesystem::path& config, const std::string& profile) {
  const std::filesystem::path file = engine::PreferencesPath(profile, config);
  std::filesystem::create_directories(file.parent_path());
  engine::LogSink log;
  engine::PreferencesStore prefs(file, log);
  prefs.SetString("GDPRSeen", "True");
  prefs.SetString("AllowAnalytics", "True");
  prefs.Save();
}

// These are added to the inherited environment and replace variables of the same name. Sound goes
// to OpenAL's null driver, so no audio device is needed. In a sanitizer build an error aborts the
// game, which GameProcess reports as 128 + 6 = 134.
std::map<std::string, std::string> GameEnvironment(const std::string& display,
                                                   const std::filesystem::path& config) {
  return {{"DISPLAY", display},
          {"LIBGL_ALWAYS_SOFTWARE", "1"},
          {"ALSOFT_DRIVERS", "null"},
          {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1"},
          {"XDG_CONFIG_HOME", config.string()}};
}

}  // namespace tamo::app::xsession
