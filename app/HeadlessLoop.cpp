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
  BotRunEnd botRunEnd;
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
    if (options.bot && botRunEnd.Over(device, &bots)) break;
    status.AfterStep(device);
    if (realTime) {
      nextFrame += std::chrono::duration_cast<Clock::duration>(step);
      std::this_thread::sleep_until(nextFrame);
    }
  }
  return FinishRun(device, options, frames, &bots, botError);
}

}  // namespace tamo::app
