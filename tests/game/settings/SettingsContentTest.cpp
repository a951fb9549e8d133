/*
 * Authors a settings object as a content template in a temporary folder, instantiates it, and
 * checks that its fields hold the authored values before the first frame and that stored
 * preferences replace them once the load has run. The template and the content root must be in
 * place before the runtime is built from the config, and the stored value before frames are
 * stepped. A second test counts quit messages to show that a repeated install adds no second hook.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "SettingsTestSupport.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Platform.h"
#include "game/settings/SettingsManager.h"

namespace tamo {
namespace {

using engine::Runtime;
using engine::RuntimeConfig;
using testing_settings::Dt;
using testing_settings::TempFolder;

// A settings object as a scene would author it, in a content folder of its own.
void WriteSettingsTemplate(const std::filesystem::path& root) {
  std::filesystem::create_directories(root / "templates");
  std::ofstream(root / "templates" / "Settings.json") << R"({
    "assetId": "5e77165e77165e77165e77165e771650",
    "root": {"name": "Settings", "components": [{
      "type": "SettingsManager",
      "Player_MoveSpeed": 6, "Player_MaxHP": 150, "Camera_Offset": [1, -2],
      "Camera_verticalAngle": 50, "Camera_horizontalAngle": 5, "Camera_zoomDistance": 20,
      "Camera_transition_duration": 2, "BigShakeAmount": 2.5, "SmallShakeDuration": 0.2,
      "Input_VerticalSensitivity": 2, "Input_HorizontalSensitivity": 2.5,
      "AllowAnalytics": false, "_localSettings": true
    }]}
  })";
}

TEST(SettingsContentTest, AuthoredFieldsReachTheManagerBeforeItLoads) {
  TempFolder folder;
  WriteSettingsTemplate(folder.Path());
  RuntimeConfig config;
  config.contentRoot = folder.Path();
  Runtime runtime(config);
  InstallSettings(runtime);
  runtime.Prefs().SetFloat("Player_MaxHP", 175);

  // Only Player_MaxHP is in the store, so it alone changes later, from the authored 150 to 175.
  engine::SceneObject* object = runtime.Content().Instantiate("templates/Settings");
  ASSERT_NE(object, nullptr) << runtime.Content().LastError();
  auto* m = object->GetComponent<SettingsManager>();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(SettingsManager::Instance(runtime), m);
  EXPECT_EQ(m->Player_MoveSpeed, 6);
  EXPECT_EQ(m->Camera_Offset, (engine::Vector2{1, -2}));
  EXPECT_EQ(m->Camera_transition_duration, 2);
  EXPECT_EQ(m->BigShakeAmount, 2.5f);
  EXPECT_EQ(m->SmallShakeDuration, 0.2f);
  EXPECT_EQ(m->Input_HorizontalSensitivity, 2.5f);
  EXPECT_FALSE(m->AllowAnalytics);
  EXPECT_TRUE(m->LocalSettings());

  // Seven of the eight keys are missing and each costs a frame, so the load completes in frame 8.
  runtime.StepFrames(10, Dt);
  EXPECT_TRUE(m->IsLoaded) << "the authored flag turned local settings on";
  EXPECT_EQ(m->Player_MaxHP, 175) << "stored values win over authored ones";
  EXPECT_EQ(m->Player_MoveSpeed, 6) << "authored values stay where nothing is stored";
}

TEST(SettingsContentTest, InstallingTwiceRegistersAndHooksOnce) {
  Runtime runtime;
  engine::LogCapture log(runtime.Log());
  InstallSettings(runtime);
  InstallSettings(runtime);
  EXPECT_NE(runtime.Content().Types().Find("SettingsManager"), nullptr);
  // One notification runs every registered hook, so a doubled hook would show as a count of 2.
  runtime.Device().NotifyQuitting();
  EXPECT_EQ(log.Count("Quitting the Player"), 1u);
}

}  // namespace
}  // namespace tamo
