#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/Runtime.h"
#include "engine/prefs/PreferencesStore.h"
#include "game/settings/SettingsManager.h"

namespace tamo::testing_settings {

inline constexpr double Dt = 1.0 / 60.0;

// A folder of its own for one test, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("tamo-settings-") + info->test_suite_name() + "-" + info->name() + "-" +
                       std::to_string(::getpid());
    for (char& c : name)
      if (c == '/') c = '_';
    _path = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(_path);
    std::filesystem::create_directories(_path);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return _path; }

 private:
  std::filesystem::path _path;
};

// A settings manager on a new object, with the given authored flag; its Awake has run,
// its Start (and so its first load) comes with the next step.
inline SettingsManager* MakeManager(engine::Runtime& runtime, bool localSettings,
                                    const std::string& name = "Settings") {
  engine::Runtime::Scope scope(runtime);
  engine::SceneObject* object = runtime.CreateObject(name);
  auto* manager = object->AddComponent<SettingsManager>();
  manager->SetLocalSettings(localSettings);
  return manager;
}

}  // namespace tamo::testing_settings
