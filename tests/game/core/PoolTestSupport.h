/*
 * Builds a throwaway content folder and, on top of it, a test fixture whose pool manager is
 * instantiated from that folder's own template file. The folder is filled while the runtime's
 * configuration is being computed, so the files exist before the runtime is constructed with that
 * root. Tests then reach the manager through one pointer and move time forward in fixed steps.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "game/core/Debug.h"
#include "game/core/GameSetup.h"
#include "game/core/PoolManager.h"
#include "tests/engine/prefs/TempFolder.h"
#include "tests/game/core/CoreTestSupport.h"

namespace tamo::testing {

// Content for the pool tests: plain templates, one that goes back by itself after 2 s,
// one that is networked, an empty scene, and a manager with a named pool of each kind.
inline void WritePoolContent(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  fs::create_directories(root / "templates");
  fs::create_directories(root / "scenes");
  auto write = [&](const std::string& file, const std::string& text) {
    engine::testing::WriteFile(root / file, text);
  };
  write("templates/Spark.json",
        R"({"assetId": "00000000000000000000000000000a01", "root": {"name": "Spark"}})");
  write("templates/Smoke.json",
        R"({"assetId": "00000000000000000000000000000a02", "root": {"name": "Smoke"}})");
  write("templates/Timed.json", R"({"assetId": "00000000000000000000000000000a03", "root": {"name": "Timed",
      "components": [{"type": "PooledObject", "backToPoolTimeOverride": 2}]}})");
  // The only template here with a NetworkIdentity. Its assetId is repeated in kDroneAsset, so the
  // two must be changed together.
  write("templates/Drone.json", R"({"assetId": "00000000000000000000000000000a04", "root": {"name": "Drone",
      "components": [{"type": "NetworkIdentity"}]}})");
  write("scenes/Room.json", R"({"objects": [{"name": "Floor"}]})");
  // The rows cover edge cases on purpose: "spark" is listed twice with different templates, and
  // the counts 5 and 9 tell which row a pool came from. "timed" gives no pre-spawn count, and the
  // networked list also names Spark, a template without a NetworkIdentity.
  write("templates/Pools.json", R"({"assetId": "00000000000000000000000000000a05", "root": {"name": "Pools",
      "components": [{"type": "PoolManager",
        "poolTemplateList": [
          {"type": "spark", "template": {"asset": "templates/Spark"}, "objectsToPreSpawnInBattle": 5},
          {"type": "spark", "template": {"asset": "templates/Smoke"}, "objectsToPreSpawnInBattle": 9},
          {"type": "timed", "template": {"asset": "templates/Timed"}},
          {"type": "", "template": {"asset": "templates/Smoke"}}
        ],
        "poolNetworkTemplateList": [
          {"template": {"asset": "templates/Drone"}, "objectsToPreSpawnInBattle": 2},
          {"template": {"asset": "templates/Spark"}}
        ]}]}})");
}

inline constexpr const char* kDroneAsset = "00000000000000000000000000000a04";

// One device with the game installed, the pool content and a manager made from it.
class PoolTest : public ::testing::Test {
 protected:
  engine::testing::TempFolder folder;
  // Members are built in declaration order: the folder must precede the runtime that is configured
  // from it, and the capture and scope need the runtime. Destruction runs the other way round, so
  // the scope ends first.
  engine::Runtime runtime{Config(folder.Path())};
  engine::LogCapture capture{runtime.Log()};
  engine::Runtime::Scope scope{runtime};
  PoolManager* pools = nullptr;

  // Static because it runs while the fixture's members are still being initialised.
  static engine::RuntimeConfig Config(const std::filesystem::path& root) {
    WritePoolContent(root);
    engine::RuntimeConfig config;
    config.contentRoot = root;
    return config;
  }

  PoolTest() {
    InstallGame(runtime);
    Debug::SetLogLevel(3);  // the pools' lines are plain information
    runtime.Scenes().CreateScene("Boot");
    engine::SceneObject* object = runtime.Content().Instantiate("templates/Pools");
    // Stays null when the template could not be built or has no PoolManager.
    pools = object ? object->GetComponent<PoolManager>() : nullptr;
  }
  // The body runs before the members are destroyed, so the log's writer is emptied while runtime
  // and capture still exist.
  ~PoolTest() override { runtime.Log().SetWriter({}); }

  void StepFrame() { runtime.Step(FrameStep); }
  void StepFrames(int frames) { runtime.StepFrames(frames, FrameStep); }
  double Now() { return runtime.Clock().Time(); }
  // Dereferences the lookup's result, so call it only for a type that has a pool.
  PoolManager::TypePoolManager& Named(const std::string& type) { return *pools->NamedPool(type); }
};

}  // namespace tamo::testing
