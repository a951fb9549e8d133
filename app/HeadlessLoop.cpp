#include "app/HeadlessLoop.h"

#include <chrono>
#include <iostream>
#include <thread>

#include "app/BotClients.h"
#include "app/GameDevice.h"
#include "app/RunSummary.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Profile.h"
#include "engine/scene/SceneManager.h"

namespace tamo::app {

namespace {

// After the match's end a bot client stays this long, so the end reaches its screen; a host
// stays at least as long again and until its clients have left, at most the second figure.
constexpr double ClientStaysAfterEnd = 1.0;
constexpr double HostStaysAfterEnd = 2.0;
constexpr double HostWaitsForLeavers = 6.0;

// Whether the run of bots only is over: the device (and its in-process bots) saw the match
// end and have stayed as long as they stay.
bool BotRunOver(GameDevice& device, BotClients& bots, double sinceEnd) {
  const bool host = device.options().role == NetRole::Host;
  if (!host) {
    if (sinceEnd >= ClientStaysAfterEnd) device.Leave();
    return sinceEnd >= ClientStaysAfterEnd;
  }
  for (const auto& bot : bots.Devices())
    if (bot->FinishedMatch() && sinceEnd >= ClientStaysAfterEnd) bot->Leave();
  if (sinceEnd < HostStaysAfterEnd) return false;
  return device.PlayerCount() <= 1 || sinceEnd >= HostWaitsForLeavers;
}

}  // namespace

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
  StatusLines status(options);
  using Clock = std::chrono::steady_clock;
  const auto step = std::chrono::duration<double>(options.step);
  auto nextFrame = Clock::now();
  int frames = 0;
  BotClients bots(options);
  std::string botError;
  double matchEndedAt = -1;
  while (!runtime.Device().QuitRequested() && !stopRequested()) {
    if (options.frames && frames >= *options.frames) break;
    device.Step(options.step);
    bots.Step(options.step);
    ++frames;
    if (device.State() == RoleState::Failed) break;
    if (options.bots > 0 && !bots.Joined() && device.State() == RoleState::Running &&
        !bots.Join(device, botError))
      break;
    if (!bots.Failures().empty()) break;
    if (options.bot && device.FinishedMatch()) {
      const double now = runtime.Clock().UnscaledTime();
      if (matchEndedAt < 0) matchEndedAt = now;
      if (BotRunOver(device, bots, now - matchEndedAt)) break;
    }
    status.AfterStep(device);
    if (realTime) {
      nextFrame += std::chrono::duration_cast<Clock::duration>(step);
      std::this_thread::sleep_until(nextFrame);
    }
  }
  return FinishRun(device, options, frames, &bots, botError);
}

}  // namespace tamo::app
