#pragma once

// One device with the shipped GUI (content/ui/GuiManager) on a 1920x1080 screen, a network
// manager that is never started (commands only run beside one) and a settings manager
// that allows analytics, so every command's event is counted.

#include <filesystem>
#include <string>

#include "engine/content/ContentLoader.h"
#include "engine/core/LogSink.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiSystem.h"
#include "game/analytics/AnalyticsGate.h"
#include "game/core/Debug.h"
#include "game/core/GameSetup.h"
#include "game/gui/GuiManager.h"
#include "game/gui/UiInputManager.h"
#include "game/match/TamoNetworkManager.h"
#include "game/settings/SettingsManager.h"
#include "tests/game/support/GameDevices.h"

namespace tamo::guitest {

using engine::Runtime;
using engine::SceneObject;
using UGUI::GuiManager;
using UGUI::UiInputManager;

inline constexpr double kFrame = 1.0 / 60.0;

struct GuiDevice {
  enum class Consent { Given, Absent };

  explicit GuiDevice(Consent consent = Consent::Given,
                     const std::function<void(engine::PreferencesStore&)>& prefs = {},
                     bool closeLoadingScreen = true, const std::filesystem::path& preferencesFile = {})
      : runtime(gametest::DeviceConfig(7, gametest::GameContentRoot(), preferencesFile)), log(runtime.Log()) {
    Runtime::Scope scope(runtime);
    InstallGame(runtime);
    Debug::SetLogLevel(3);  // info lines too: several texts of the GUI are plain log lines
    engine::Ui(runtime).SetScreen({1920, 1080});
    if (consent == Consent::Given) runtime.Prefs().SetString("GDPRSeen", "True");
    if (prefs) prefs(runtime.Prefs());
    runtime.CreateObject("Settings")->AddComponent<SettingsManager>();
    network = runtime.CreateObject("NetworkManager")->AddComponent<TamoNetworkManager>();
    root = runtime.Content().Instantiate("ui/GuiManager");
    runtime.StepFrames(2, kFrame);  // the manager starts, then the screens it put up
    gui = GuiManager::Instance(runtime);
    input = UiInputManager::Instance(runtime);
    // The game closes the start's loading screen once its first scene is in.
    if (gui && closeLoadingScreen) gui->ShowLoadingScreen(false);
    runtime.Step(kFrame);
  }
  ~GuiDevice() { runtime.Log().SetWriter({}); }

  void Step(int frames = 1) { runtime.StepFrames(frames, kFrame); }
  void StepSeconds(double seconds) { Step(static_cast<int>(seconds / kFrame + 0.5)); }
  // Runs a command as a control would, with the device current.
  void Call(const std::string& command, const std::string& parameters, const std::string& promptTarget = "") {
    Runtime::Scope scope(runtime);
    input->CallInputMethod(command,
                           UiInputManager::parameterstruct{"Tester", parameters, promptTarget}.ToJson());
  }
  template <class F>
  void Do(F&& call) {
    Runtime::Scope scope(runtime);
    call();
  }
  // The live, active window instance with that header, or null.
  UGUI::GuiWindowBase* Showing(const std::string& header) const {
    for (const auto& window : gui->WindowStack())
      if (window && window->Header() == header && window->Owner().ActiveInHierarchy()) return window.Get();
    return nullptr;
  }
  UGUI::GuiPopUpBase* ShowingPopup(const std::string& header) const {
    for (const auto& popup : gui->PopUpStack())
      if (popup && popup->Header() == header && popup->Owner().ActiveInHierarchy()) return popup.Get();
    return nullptr;
  }
  int Events() { return Analytics::RecordedCount(runtime); }

  Runtime runtime;
  engine::LogCapture log;
  TamoNetworkManager* network = nullptr;
  SceneObject* root = nullptr;
  GuiManager* gui = nullptr;
  UiInputManager* input = nullptr;
};

}  // namespace tamo::guitest
