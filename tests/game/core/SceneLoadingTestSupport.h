#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameEvent.h"
#include "game/core/GameSetup.h"
#include "game/core/LoadScene.h"
#include "game/core/SceneLoader.h"
#include "tests/game/core/CoreTestSupport.h"

namespace tamo::testing {

// A device whose content is the scene-loading fixtures, with the game installed and the
// bus events of the loader recorded as "scene loaded:<name>@<frame>" and
// "scenes unloaded@<frame>".
class SceneLoadingTest : public ::testing::Test {
 protected:
  static engine::RuntimeConfig Config(std::uint64_t seed = 1) {
    engine::RuntimeConfig config;
    config.seed = seed;
    config.contentRoot = TAMO_FIXTURES_DIR "/scene_loading";
    return config;
  }

  engine::Runtime runtime{Config()};
  engine::LogCapture capture{runtime.Log()};
  engine::Runtime::Scope scope{runtime};
  std::vector<std::string> events;
  // Where objects made in code go; left out of LoadedSceneNames.
  static constexpr const char* BootScene = "Boot";
  engine::SceneId boot = 0;

  SceneLoadingTest() {
    InstallGame(runtime);
    boot = runtime.Scenes().CreateScene(BootScene);
    GameEvent::RegisterToEvent(
        "scene loaded", EventCallback("record scene loaded", [this](const std::any& arg) {
          events.push_back("scene loaded:" + ArgText(arg) + "@" + std::to_string(Frame()));
        }));
    GameEvent::RegisterToEvent("scenes unloaded",
                               EventCallback("record scenes unloaded", [this](const std::any&) {
                                 events.push_back("scenes unloaded@" + std::to_string(Frame()));
                               }));
    StepFrame();  // the bus applies the registrations
  }
  ~SceneLoadingTest() override { runtime.Log().SetWriter({}); }

  std::uint64_t Frame() { return runtime.Clock().FrameCount(); }
  void StepFrame() { runtime.Step(FrameStep); }
  void StepFrames(int frames) { runtime.StepFrames(frames, FrameStep); }
  // Steps until `done` holds, at most `limit` frames; false if it never did.
  bool StepUntil(const std::function<bool()>& done, int limit = 120) {
    for (int i = 0; i < limit && !done(); ++i) StepFrame();
    return done();
  }

  SceneLoader* MakeLoader(const std::string& name = "Loader") {
    return runtime.CreateObject(name)->AddComponent<SceneLoader>();
  }

  // A request made the way content makes one: fields set before it wakes.
  LoadScene* MakeRequest(const std::string& loadScene, bool isAdditive,
                         std::vector<std::string> unloadScenes = {}) {
    runtime.BeginConstruction();
    engine::SceneObject* object = runtime.CreateObject("Request " + loadScene);
    auto* request = object->AddComponent<LoadScene>();
    request->loadScene = loadScene;
    request->isAdditive = isAdditive;
    request->unloadScenes = std::move(unloadScenes);
    runtime.EndConstruction();
    return request;
  }

  // Loads a scene straight through the scene manager (set-up, not under test).
  void LoadDirectly(const std::string& name, engine::LoadSceneMode mode = engine::LoadSceneMode::Additive) {
    auto operation = runtime.Scenes().LoadSceneAsync(name, mode);
    ASSERT_TRUE(StepUntil([&] { return operation->IsDone(); }));
    ASSERT_FALSE(operation->Failed()) << operation->Error();
  }

  std::vector<std::string> LoadedSceneNames() {
    std::vector<std::string> names;
    for (const engine::Scene& scene : runtime.Scenes().LoadedScenes())
      if (scene.id != boot) names.push_back(scene.name);
    return names;
  }
  bool IsLoaded(const std::string& name) { return runtime.Scenes().GetSceneByName(name) != nullptr; }

  size_t ErrorsContaining(const std::string& piece) const {
    size_t count = 0;
    for (const auto& entry : capture.Entries())
      if (entry.type == engine::LogType::Error && entry.text.find(piece) != std::string::npos) ++count;
    return count;
  }
};

}  // namespace tamo::testing
