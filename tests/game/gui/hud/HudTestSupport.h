#pragma once

// One bare device with the game's components and the shipped content on a 1920x1080
// screen, for the HUD's pieces built from their templates one by one.

#include <string>

#include "engine/content/ContentLoader.h"
#include "engine/core/LogSink.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameSetup.h"
#include "tests/game/support/GameDevices.h"

namespace tamo::hudtest {

inline constexpr double kFrame = 1.0 / 60.0;

struct HudPieces {
  HudPieces() : runtime(gametest::DeviceConfig(5, gametest::GameContentRoot())), log(runtime.Log()) {
    engine::Runtime::Scope scope(runtime);
    InstallGame(runtime);
    engine::Ui(runtime).SetScreen({1920, 1080});
  }
  ~HudPieces() { runtime.Log().SetWriter({}); }

  engine::SceneObject* Make(const std::string& address, engine::SceneObject* parent = nullptr) {
    engine::Runtime::Scope scope(runtime);
    return runtime.Content().Instantiate(address, parent);
  }
  engine::SceneObject* Object(const std::string& name, engine::SceneObject* parent = nullptr) {
    engine::Runtime::Scope scope(runtime);
    return runtime.CreateObject(name, parent);
  }
  template <class F>
  void Do(F&& call) {
    engine::Runtime::Scope scope(runtime);
    call();
  }
  void Step(int frames = 1) { runtime.StepFrames(frames, kFrame); }
  void StepSeconds(double seconds) { Step(static_cast<int>(seconds / kFrame + 0.5)); }

  engine::Runtime runtime;
  engine::LogCapture log;
};

}  // namespace tamo::hudtest
