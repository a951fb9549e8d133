#include "app/RunSummary.h"

#include <fmt/format.h>

#include <iostream>

#include "app/GameDevice.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneManager.h"

namespace tamo::app {

StatusLines::StatusLines(const Options& options)
    : _enabled(options.role != NetRole::None && !options.frames),
      _interval(options.statusInterval),
      _next(options.statusInterval) {}

void StatusLines::AfterStep(GameDevice& device) {
  if (!_enabled) return;
  bool cameIn = device.Joined() && !_inMatch;
  _inMatch = device.Joined();
  double now = device.runtime().Clock().Time();
  if (cameIn || now >= _next) {
    std::cout << device.StatusLine() << std::endl;
    _next = now + _interval;
  }
}

int FinishRun(GameDevice& device, const Options& options, int frames) {
  engine::Runtime& runtime = device.runtime();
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
