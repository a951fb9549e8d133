#include "app/HeadlessLoop.h"

#include <fmt/format.h>

#include <chrono>
#include <iostream>
#include <thread>

#include "app/GameDevice.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Profile.h"
#include "engine/scene/SceneManager.h"

namespace tamo::app {

int RunHeadless(const Options& options, const std::vector<std::string>& args,
                const std::function<bool()>& stopRequested) {
  GameDevice device(options, args, engine::PreferencesPath(options.profile, engine::DefaultConfigRoot()));
  engine::Runtime& runtime = device.runtime();
  std::string error;
  if (!device.Begin(error)) {
    std::cerr << "tamo: " << error << "\n";
    return 2;
  }

  const bool networked = options.role != NetRole::None;
  const bool realTime = !options.frames || networked;
  const bool statusLines = networked && !options.frames;
  using Clock = std::chrono::steady_clock;
  const auto step = std::chrono::duration<double>(options.step);
  auto nextFrame = Clock::now();
  double nextStatus = options.statusInterval;
  bool inMatch = false;
  int frames = 0;
  while (!runtime.Device().QuitRequested() && !stopRequested()) {
    if (options.frames && frames >= *options.frames) break;
    device.Step(options.step);
    ++frames;
    if (device.State() == RoleState::Failed) break;
    if (statusLines) {
      // A line when this device is in the match, then one every interval.
      bool cameIn = device.Joined() && !inMatch;
      inMatch = device.Joined();
      if (cameIn || runtime.Clock().Time() >= nextStatus) {
        std::cout << device.StatusLine() << std::endl;
        nextStatus = runtime.Clock().Time() + options.statusInterval;
      }
    }
    if (realTime) {
      nextFrame += std::chrono::duration_cast<Clock::duration>(step);
      std::this_thread::sleep_until(nextFrame);
    }
  }
  runtime.Device().NotifyQuitting();

  int exitCode = runtime.Device().ExitCode();
  if (device.State() == RoleState::Failed) {
    std::cerr << "tamo: " << device.Failure() << "\n";
    if (exitCode == 0) exitCode = device.FailureExitCode();
  } else if (options.role == NetRole::Client && !device.Joined()) {
    // Stopped before the match took this player in: the run did not do what was asked.
    std::cerr << "tamo: did not join " << device.JoinAddress() << " in " << frames << " frames\n";
    if (exitCode == 0) exitCode = 1;
  }
  std::cout << fmt::format(
      "tamo: {} frames, {:.3f} s of game time, scene '{}', {} objects, profile '{}', exit {}{}\n", frames,
      runtime.Clock().Time(), runtime.Scenes().ActiveSceneName(), runtime.ObjectCount(), options.profile,
      exitCode, device.RoleSummary());
  return exitCode;
}

}  // namespace tamo::app
