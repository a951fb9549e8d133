/*
 * Gives effect tests a runtime with the game installed and a small set of templates with known
 * timings, written to a temporary folder. The fixture writes the content while its members are
 * being initialised, so the files exist before the runtime is built on them. Its helpers then
 * create particle players and impact pools inside a construction bracket and step the clock in
 * fixed frames. Effects load over later frames, so a test normally calls Load before it looks at
 * an instance.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/animation/ParticleSystem.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameSetup.h"
#include "game/projectiles/BulletImpact.h"
#include "game/projectiles/BulletImpactPool.h"
#include "game/projectiles/PlayParticles.h"
#include "tests/engine/prefs/TempFolder.h"

namespace tamo::effectstest {

inline constexpr double kFrame = 1.0 / 60.0;

// Effects whose timings the tests know: Burst plays 0.5 s at its root and 0.8 s in an
// inactive child; Quick plays 0.2 s; Bare has no particle system; Impact is an impact
// with a hard-surface effect and three enemy effects.
inline void WriteEffectsContent(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  fs::create_directories(root / "templates");
  fs::create_directories(root / "records");
  auto write = [&](const std::string& file, const std::string& text) {
    engine::testing::WriteFile(root / file, text);
  };
  // The inactive child outlasts the root, so the whole effect lasts 0.8 seconds, not 0.5, and code
  // that looks only at the root or at active objects gets it wrong.
  write("templates/Burst.json", R"({"assetId": "00000000000000000000000000000b01", "root": {"name": "Burst",
      "components": [{"type": "ParticleSystem", "duration": 0.5}],
      "children": [{"name": "Trail", "active": false, "components": [{"type": "ParticleSystem", "duration": 0.8}]}]}})");
  write("templates/Quick.json", R"({"assetId": "00000000000000000000000000000b02", "root": {"name": "Quick",
      "components": [{"type": "ParticleSystem", "duration": 0.2}]}})");
  write("templates/Bare.json",
        R"({"assetId": "00000000000000000000000000000b03", "root": {"name": "Bare"}})");
  // A record and not a template, which lets a test ask for content that exists but has the wrong
  // type.
  write("records/Tuning.json", R"({"speed": 3})");
  // Builds the JSON of one child that plays the named effect. The id doubles as the name and is
  // what the refs in Impact point to: player("a", "Burst") is the target of {"ref": "a"}.
  auto player = [](const std::string& id, const std::string& effect) {
    return R"({"id": ")" + id + R"(", "name": ")" + id + R"(", "components": [{"type": "PlayParticles",
        "assetContainer": {"asset": "templates/)" +
           effect + R"("}, "destroyAfterPlay": false, "disableOnFinish": true}]})";
  };
  write("templates/Impact.json", R"({"assetId": "00000000000000000000000000000b04", "root": {"name": "Impact",
      "components": [{"type": "BulletImpact", "_hardSurface": {"ref": "hard"},
        "_enemyImpact": [{"ref": "a"}, {"ref": "b"}, {"ref": "c"}]}],
      "children": [)" + player("hard", "Quick") +
                                     "," + player("a", "Burst") + "," + player("b", "Quick") + "," +
                                     player("c", "Quick") + "]}}");
}

// One device with the game installed and the effects content.
class EffectsTest : public ::testing::Test {
 protected:
  // Member order matters here: the folder must exist before Config writes into it, the runtime
  // before the capture and the scope that use it.
  engine::testing::TempFolder folder;
  engine::Runtime runtime{Config(folder.Path())};
  engine::LogCapture capture{runtime.Log()};
  engine::Runtime::Scope scope{runtime};

  // Static because it runs while the fixture's members are still being built.
  static engine::RuntimeConfig Config(const std::filesystem::path& root) {
    WriteEffectsContent(root);
    engine::RuntimeConfig config;
    config.contentRoot = root;
    // A fixed seed makes random choices repeat from run to run.
    config.seed = 7;
    return config;
  }

  EffectsTest() {
    InstallGame(runtime);
    runtime.Scenes().CreateScene("Boot");
  }
  // The body runs before any member is destroyed, so the log's writer is cleared while the runtime
  // and the capture both still exist.
  ~EffectsTest() override { runtime.Log().SetWriter({}); }

  void StepFrame() { runtime.Step(kFrame); }
  void StepFrames(int frames) { runtime.StepFrames(frames, kFrame); }
  // Rounds to whole frames: 0.7 seconds is 42 frames, 0.5 seconds is 30.
  void StepSeconds(double seconds) { StepFrames(static_cast<int>(seconds / kFrame + 0.5)); }
  double Now() { return runtime.Clock().Time(); }

  // A particle player made the way content makes one: fields set before it wakes.
  PlayParticles* MakePlayer(const std::string& address, bool showOnEnable = false,
                            bool destroyAfterPlay = false, bool disableOnFinish = false) {
    // Holds back the waking of the new component until EndConstruction. Without the bracket
    // showOnEnable would be set after the player had already been enabled.
    runtime.BeginConstruction();
    engine::SceneObject* object = runtime.CreateObject("Player " + address);
    auto* player = object->AddComponent<PlayParticles>();
    // Addresses are relative to the content root and leave out the .json ending.
    player->assetContainer.SetAssetAddress(address);
    player->showOnEnable = showOnEnable;
    player->destroyAfterPlay = destroyAfterPlay;
    player->disableOnFinish = disableOnFinish;
    runtime.EndConstruction();
    return player;
  }
  // Steps until the player has its effect (at most a second).
  bool Load(PlayParticles& player) {
    // Gives up after 60 frames, so a load that never finishes yields false and not an endless
    // loop.
    for (int i = 0; i < 60 && !player.IsLoaded(); ++i) StepFrame();
    return player.IsLoaded();
  }
  // An impact pool of the Impact template.
  BulletImpactPool* MakeImpactPool(int size, bool isExpandable) {
    runtime.BeginConstruction();
    auto* pool = runtime.CreateObject("Impacts")->AddComponent<BulletImpactPool>();
    pool->objectTemplate = engine::AssetRef{"templates/Impact"};
    pool->size = size;
    pool->isExpandable = isExpandable;
    runtime.EndConstruction();
    return pool;
  }
};

}  // namespace tamo::effectstest
