// The game's own content, as the app loads it: every scene, template and record reads
// without a single complaint.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/GameDevice.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/LogSink.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "game/match/MatchManager.h"
#include "game/match/RoomListBuilder.h"
#include "game/match/RoomManager.h"
#include "game/match/TamoNetworkManager.h"
#include "game/player/SkillManager.h"
#include "game/settings/SettingsManager.h"

namespace tamo::app {
namespace {

namespace fs = std::filesystem;
// The macro has to expand to a string literal, because it is joined to "/content" by literal
// concatenation at compile time.
const fs::path ContentRoot = TAMO_SOURCE_DIR "/content";

// Sets no role, port or profile, since these tests load scenes and never host or join. The fixed
// seed keeps one run like the next.
Options OfflineOptions(const std::string& scene) {
  Options options;
  options.headless = true;
  options.seed = 3;
  options.scene = scene;
  options.content = ContentRoot;
  return options;
}

// Looks at the folder itself and not below it, and keeps the file name without its extension:
// Start.json gives "Start", the form GetSceneByName takes. A folder that does not exist makes
// directory_iterator throw.
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  // The iterator promises no order, so sorting keeps the test cases in the same sequence on each
  // machine.
  std::sort(names.begin(), names.end());
  return names;
}

// Everything but a plain Log entry counts, one per line. Comparing the result with "" therefore
// passes only if nothing complained, and a failure prints the whole list.
std::string Complaints(const engine::LogCapture& log) {
  std::string text;
  for (const engine::LogEntry& entry : log.Entries())
    if (entry.type != engine::LogType::Log)
      text += std::string(engine::LogTypeName(entry.type)) + ": " + entry.text + "\n";
  return text;
}

class ContentScenes : public ::testing::TestWithParam<std::string> {};

TEST_P(ContentScenes, LoadWithoutComplaint) {
  GameDevice device(OfflineOptions(GetParam()), {}, "");
  // Listens before Begin, so that complaints made while the scene loads are caught too. Declared
  // after the device, it is destroyed first, while the log it listens to still exists.
  engine::LogCapture log(device.runtime().Log());
  std::string error;
  ASSERT_TRUE(device.Begin(error)) << error;
  // A few frames beyond the load, so that what the scene's objects say in their first updates also
  // counts.
  for (int frame = 0; frame < 5; ++frame) device.Step(1.0 / 60.0);
  const engine::Scene* scene = device.runtime().Scenes().GetSceneByName(GetParam());
  ASSERT_NE(scene, nullptr);
  EXPECT_TRUE(scene->isLoaded);
  EXPECT_EQ(Complaints(log), "");
  device.runtime().Log().SetWriter({});
}

// The folder is read when the tests are registered, so a new scene file gets its own case without
// an edit here. The scene name becomes the end of the test name, where gtest accepts only letters,
// digits and underscores and wants no duplicates.
INSTANTIATE_TEST_SUITE_P(Content, ContentScenes, ::testing::ValuesIn(NamesIn(ContentRoot / "scenes")),
                         [](const ::testing::TestParamInfo<std::string>& param) { return param.param; });

// The start scene carries the device's managers; the online scene the match's.
TEST(Content, TheStartAndOnlineScenesCarryTheirManagers) {
  GameDevice device(OfflineOptions("Start"), {}, "");
  engine::Runtime& runtime = device.runtime();
  std::string error;
  ASSERT_TRUE(device.Begin(error)) << error;
  for (int frame = 0; frame < 3; ++frame) device.Step(1.0 / 60.0);
  EXPECT_NE(SettingsManager::Instance(runtime), nullptr);
  TamoNetworkManager* manager = TamoNetworkManager::Instance(runtime);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->onlineScene, "BattleManagers");
  EXPECT_EQ(manager->playerTemplate, "templates/Player");
  // Nothing on a headless device shows the public address: no request leaves the machine.
  EXPECT_EQ(manager->publicAddressService, "");
  EXPECT_NE(runtime.Content().LoadTemplate(manager->playerTemplate), nullptr)
      << runtime.Content().LastError();

  {
    // The scope covers just the load request and closes before the frames below, during which the
    // load completes.
    engine::Runtime::Scope scope(runtime);
    runtime.Scenes().LoadSceneAsync("BattleManagers", engine::LoadSceneMode::Single);
  }
  for (int frame = 0; frame < 3; ++frame) device.Step(1.0 / 60.0);
  // The device's managers outlive the single load of the online scene.
  EXPECT_EQ(TamoNetworkManager::Instance(runtime), manager);
  EXPECT_NE(SettingsManager::Instance(runtime), nullptr);
  EXPECT_NE(MatchManager::Instance(runtime), nullptr);
  EXPECT_NE(RoomManager::Instance(runtime), nullptr);
  EXPECT_NE(SkillManager::Instance(runtime), nullptr);
}

// Needs no device: a bare runtime with a content root is enough to read the record and draw from
// it. The checks hold whichever rooms the draw picks.
TEST(Content, TheRoomListStartsInTheStartRoom) {
  engine::RuntimeConfig config;
  config.contentRoot = ContentRoot;
  engine::Runtime runtime(config);
  const nlohmann::json* record = runtime.Content().LoadRecord("records/rooms");
  ASSERT_NE(record, nullptr) << runtime.Content().LastError();
  RoomListBuilder rooms;
  std::string error;
  ASSERT_TRUE(RoomListBuilder::FromJson(*record, rooms, error)) << error;
  std::vector<std::string> drawn = rooms.GetRoomList(true, false, runtime.Rng());
  // Stops here on an empty list, since front() on an empty vector is undefined.
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.front(), "Room01_Start");
  for (const std::string& room : drawn) EXPECT_TRUE(runtime.Content().SceneExists(room)) << room;
}

}  // namespace
}  // namespace tamo::app
