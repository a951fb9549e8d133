#include "app/RunSummary.h"

#include <fmt/format.h>

#include <iostream>

#include "app/BotClients.h"
#include "app/GameDevice.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneManager.h"

namespace tamo::app {

namespace {

// After the match's end a bot client stays this long; a host stays at least as long again
// and until its clients have left, at most the second figure.
constexpr double ClientStaysAfterEnd = 1.0;
constexpr double HostStaysAfterEnd = 2.0;
constexpr double HostWaitsForLeavers = 6.0;

}  // namespace

bool BotRunEnd::Over(GameDevice& device, BotClients* bots) {
  if (!device.FinishedMatch()) return false;
  const double now = device.runtime().Clock().UnscaledTime();
  if (_endedAt < 0) _endedAt = now;
  const double sinceEnd = now - _endedAt;
  if (device.Role() != NetRole::Host) {
    if (sinceEnd >= ClientStaysAfterEnd) device.Leave();
    return sinceEnd >= ClientStaysAfterEnd;
  }
  if (bots)
    for (const auto& bot : bots->Devices())
      if (bot->FinishedMatch() && sinceEnd >= ClientStaysAfterEnd) bot->Leave();
  if (sinceEnd < HostStaysAfterEnd) return false;
  return device.PlayerCount() <= 1 || sinceEnd >= HostWaitsForLeavers;
}

StatusLines::StatusLines(const Options& options)
    : _enabled((options.role != NetRole::None || options.menu) && !options.frames),
      _interval(options.statusInterval),
      _next(options.statusInterval) {}

void StatusLines::AfterStep(GameDevice& device) {
  // At the main menu there is nothing to report until its buttons start a role.
  if (!_enabled || device.Role() == NetRole::None) {
    _inMatch = false;
    return;
  }
  bool cameIn = device.Joined() && !_inMatch;
  _inMatch = device.Joined();
  double now = device.runtime().Clock().Time();
  if (cameIn || now >= _next) {
    std::cout << device.StatusLine() << std::endl;
    _next = now + _interval;
  }
}

int FinishRun(GameDevice& device, const Options& options, int frames, const BotClients* bots,
              const std::string& botError) {
  engine::Runtime& runtime = device.runtime();
  runtime.Device().NotifyQuitting();
  int exitCode = runtime.Device().ExitCode();
  if (device.State() == RoleState::Failed) {
    std::cerr << "tamo: " << device.Failure() << "\n";
    if (exitCode == 0) exitCode = device.FailureExitCode();
  } else if (!botError.empty()) {
    std::cerr << "tamo: " << botError << "\n";
    if (exitCode == 0) exitCode = 2;
  } else if (bots && !bots->Failures().empty()) {
    for (const std::string& failure : bots->Failures()) std::cerr << "tamo: " << failure << "\n";
    if (exitCode == 0) exitCode = 1;
  } else if (options.role == NetRole::Client && !device.Joined() && !device.FinishedMatch()) {
    // Stopped before the match took this player in: the run did not do what was asked.
    std::cerr << "tamo: did not join " << device.JoinAddress() << " in " << frames << " frames\n";
    if (exitCode == 0) exitCode = 1;
  }
  if (bots)
    for (const std::string& line : bots->SummaryLines()) std::cout << line << "\n";
  if (device.FinishedMatch()) std::cout << "tamo: " << SummaryText(*device.FinishedMatch()) << "\n";
  std::cout << fmt::format(
      "tamo: {} frames, {:.3f} s of game time, scene '{}', {} objects, profile '{}', exit {}{}\n", frames,
      runtime.Clock().Time(), runtime.Scenes().ActiveSceneName(), runtime.ObjectCount(), options.profile,
      exitCode, device.RoleSummary());
  return exitCode;
}

}  // namespace tamo::app
