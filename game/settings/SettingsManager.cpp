#include "game/settings/SettingsManager.h"

#include <array>
#include <string>

#include "engine/content/ContentLoader.h"
#include "engine/core/DeviceInstance.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/PreferencesStore.h"
#include "game/settings/PreferencesKeys.h"
#include "game/settings/Tools.h"

namespace tamo {

using engine::LogType;
using engine::Routine;
using engine::RoutineHandle;
using engine::Runtime;

namespace {

// What would be static members of the manager: per device, in the runtime's services.
struct SettingsState {
  int quitListener = 0;  // 0 until the quitting notification is hooked
  bool installed = false;
};

// The stored tuning values in the order they are loaded; the camera offset (no float
// field) is stored as text and handled on its own.
struct StoredSetting {
  std::string_view key;
  float SettingsManager::*field;
};
constexpr std::array<StoredSetting, 8> LoadOrder{{
    {PreferencesKeys::Player_MoveSpeed.name, &SettingsManager::Player_MoveSpeed},
    {PreferencesKeys::Player_MaxHP.name, &SettingsManager::Player_MaxHP},
    {PreferencesKeys::Camera_Offset.name, nullptr},
    {PreferencesKeys::Camera_verticalAngle.name, &SettingsManager::Camera_verticalAngle},
    {PreferencesKeys::Camera_horizontalAngle.name, &SettingsManager::Camera_horizontalAngle},
    {PreferencesKeys::Camera_zoomDistance.name, &SettingsManager::Camera_zoomDistance},
    {PreferencesKeys::Input_VerticalSensitivity.name, &SettingsManager::Input_VerticalSensitivity},
    {PreferencesKeys::Input_HorizontalSensitivity.name, &SettingsManager::Input_HorizontalSensitivity},
}};

void HookQuitting(Runtime& runtime) {
  SettingsState& state = runtime.GetServices().Get<SettingsState>();
  if (state.quitListener != 0) return;
  // The platform belongs to the runtime, so the listener never outlives what it names.
  state.quitListener = runtime.Device().AddQuittingListener([&runtime] { SettingsManager::Quit(runtime); });
}

}  // namespace

void RegisterSettingsComponents(engine::ComponentTypes& types) {
  using M = SettingsManager;
  types.Register<M>("SettingsManager")
      .Field("Player_MoveSpeed", &M::Player_MoveSpeed)
      .Field("Player_MaxHP", &M::Player_MaxHP)
      .Field("Camera_Offset", &M::Camera_Offset)
      .Field("Camera_verticalAngle", &M::Camera_verticalAngle)
      .Field("Camera_horizontalAngle", &M::Camera_horizontalAngle)
      .Field("Camera_zoomDistance", &M::Camera_zoomDistance)
      .Field("Camera_transition_duration", &M::Camera_transition_duration)
      .Field("BigShakeDuration", &M::BigShakeDuration)
      .Field("BigShakeAmount", &M::BigShakeAmount)
      .Field("MediumShakeDuration", &M::MediumShakeDuration)
      .Field("MediumShakeAmount", &M::MediumShakeAmount)
      .Field("SmallShakeDuration", &M::SmallShakeDuration)
      .Field("SmallShakeAmount", &M::SmallShakeAmount)
      .Field("Input_VerticalSensitivity", &M::Input_VerticalSensitivity)
      .Field("Input_HorizontalSensitivity", &M::Input_HorizontalSensitivity)
      .Field("AllowAnalytics", &M::AllowAnalytics)
      .Field("_localSettings", &M::_localSettings);
}

void InstallSettings(Runtime& runtime) {
  SettingsState& state = runtime.GetServices().Get<SettingsState>();
  if (state.installed) return;
  state.installed = true;
  RegisterSettingsComponents(runtime.Content().Types());
  HookQuitting(runtime);
}

SettingsManager* SettingsManager::Instance() { return engine::DeviceInstance<SettingsManager>::Get(); }

SettingsManager* SettingsManager::Instance(Runtime& runtime) {
  return engine::DeviceInstance<SettingsManager>::Get(runtime);
}

void SettingsManager::Quit() {
  if (Runtime* runtime = Runtime::CurrentOrNull()) Quit(*runtime);
}

void SettingsManager::Quit(Runtime& runtime) {
  if (SettingsManager* manager = Instance(runtime)) manager->IsQuitting = true;
  runtime.Log().Write(LogType::Log, "Quitting the Player");
}

void SettingsManager::Awake() {
  SettingsManager* existing = Instance(runtime());
  if (existing && existing != this && !existing->IsDestroying()) {
    // The first manager keeps the values it has loaded; the newcomer goes, and only it:
    // its object may carry other components.
    runtime().Destroy(this);
    return;
  }
  engine::DeviceInstance<SettingsManager>::Set(runtime(), this);
  // The player's stored answer to the consent screen outranks the authored default from the
  // first frame on, before anything could be recorded; it is not a tuning value, so it holds
  // whether or not this manager uses local settings.
  if (std::optional<bool> stored = ReadStoredBool(runtime().Prefs(), PreferencesKeys::AllowAnalytics.name))
    AllowAnalytics = *stored;
  HookQuitting(runtime());
}

void SettingsManager::Start() {
  if (Instance(runtime()) != this) return;
  Load();
}

RoutineHandle SettingsManager::Load() { return StartInTurn(&SettingsManager::LoadRoutine); }

RoutineHandle SettingsManager::Save() { return StartInTurn(&SettingsManager::SaveRoutine); }

RoutineHandle SettingsManager::StartInTurn(Routine (SettingsManager::*body)(RoutineHandle)) {
  // Wait behind the newest routine still going, so any number of starts run in order.
  RoutineHandle previous;
  if (_temphandle.IsRunning())
    previous = _temphandle;
  else if (_handle.IsRunning())
    previous = _handle;
  RoutineHandle started = runtime().StartRoutine((this->*body)(previous), engine::Segment::Update, this);
  if (previous.IsValid()) _temphandle = started;
  return started;
}

// Both routines take their turn inline rather than through a nested routine: a nested
// one would make every load and save end a frame late.
Routine SettingsManager::LoadRoutine(RoutineHandle previous) {
  if (previous.IsRunning()) co_await previous;
  _handle = runtime().Routines().Current();
  IsLoaded = false;
  if (!_localSettings) {
    co_await engine::NextFrame();
    co_return;
  }
  for (size_t i = 0; i < LoadOrder.size(); ++i) {
    // A missing key costs a frame before the next one.
    if (!ReadSetting(i)) co_await engine::NextFrame();
  }
  IsLoaded = true;
  co_await engine::NextFrame();
}

Routine SettingsManager::SaveRoutine(RoutineHandle previous) {
  if (previous.IsRunning()) co_await previous;
  _handle = runtime().Routines().Current();
  if (_localSettings) WriteSettings();
  co_await engine::NextFrame();
}

bool SettingsManager::ReadSetting(size_t index) {
  const engine::PreferencesStore& prefs = runtime().Prefs();
  const StoredSetting& setting = LoadOrder[index];
  if (!prefs.HasKey(setting.key)) return false;
  if (setting.field)
    this->*setting.field = prefs.GetFloat(setting.key, this->*setting.field);
  else
    ReadCameraOffset();
  return true;
}

void SettingsManager::ReadCameraOffset() {
  const std::string_view key = PreferencesKeys::Camera_Offset.name;
  std::string text = runtime().Prefs().GetString(key);
  if (std::optional<engine::Vector2> offset = TOOLS::TryParseVector2(text)) {
    Camera_Offset = *offset;
    return;
  }
  // The text comes from a file: quote a bounded piece of it.
  constexpr size_t Shown = 64;
  if (text.size() > Shown) text = text.substr(0, Shown) + "...";
  runtime().Log().Write(LogType::Warning,
                        "Stored " + std::string(key) + " \"" + text +
                            "\" is not a vector of two numbers; keeping " + Camera_Offset.ToString(),
                        Owner().Name());
}

void SettingsManager::WriteSettings() {
  engine::PreferencesStore& prefs = runtime().Prefs();
  for (const StoredSetting& setting : LoadOrder) {
    if (setting.field)
      prefs.SetFloat(setting.key, this->*setting.field);
    else
      prefs.SetString(setting.key, Camera_Offset.ToString());
  }
  prefs.Save();
}

}  // namespace tamo
