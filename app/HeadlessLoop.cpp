#include "app/HeadlessLoop.h"

#include <fmt/format.h>

#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Profile.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameSetup.h"

namespace tamo::app {

int RunHeadless(const Options& options, const std::vector<std::string>& args,
                const std::function<bool()>& stopRequested) {
  engine::RuntimeConfig config;
  config.seed = options.seed ? *options.seed : (std::uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
  config.contentRoot = options.content;
  config.profile = options.profile;
  config.preferencesFile = engine::PreferencesPath(options.profile, engine::DefaultConfigRoot());
  config.commandLine = args;
  engine::Runtime runtime(config);
  InstallGame(runtime);

  if (!runtime.Content().SceneExists(options.scene)) {
    std::cerr << fmt::format("tamo: no scene '{}' in {}\n", options.scene, options.content.string());
    return 2;
  }
  runtime.Scenes().LoadSceneAsync(options.scene, engine::LoadSceneMode::Single);

  using Clock = std::chrono::steady_clock;
  const auto step = std::chrono::duration<double>(options.step);
  auto nextFrame = Clock::now();
  int frames = 0;
  while (!runtime.Device().QuitRequested() && !stopRequested()) {
    if (options.frames && frames >= *options.frames) break;
    runtime.Step(options.step);
    ++frames;
    if (!options.frames) {  // real time: keep to the step's pace
      nextFrame += std::chrono::duration_cast<Clock::duration>(step);
      std::this_thread::sleep_until(nextFrame);
    }
  }
  runtime.Device().NotifyQuitting();

  std::cout << fmt::format("tamo: {} frames, {:.3f} s of game time, scene '{}', {} objects, profile '{}', exit {}\n",
                           frames, runtime.Clock().Time(), runtime.Scenes().ActiveSceneName(),
                           runtime.ObjectCount(), options.profile, runtime.Device().ExitCode());
  return runtime.Device().ExitCode();
}

}  // namespace tamo::app
