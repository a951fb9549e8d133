#pragma once

#include <cstddef>

#include "engine/math/Vector2.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"

namespace tamo::engine {
class ComponentTypes;
class Runtime;
}  // namespace tamo::engine

namespace tamo {

// The tuning values kept between runs: player speed and health, camera values, shake
// strengths, stick sensitivities and the analytics flag. One manager per device lives in
// the first scene; when it starts it loads the player-specific values from the
// preferences store, if its object is marked as using local settings.
//
// Consumers read Player_MoveSpeed, Player_MaxHP and the two sensitivities only while
// IsLoaded is true, and keep their own defaults otherwise.
class SettingsManager : public engine::Behaviour {
 public:
  // Authored values; the scene's settings object sets them.
  float Player_MoveSpeed = 4;
  float Player_MaxHP = 100;
  engine::Vector2 Camera_Offset{0, 0};
  float Camera_verticalAngle = 60;
  float Camera_horizontalAngle = 0;
  float Camera_zoomDistance = 15;
  float Camera_transition_duration = 3;
  float BigShakeDuration = 0.5f;
  float BigShakeAmount = 2;
  float MediumShakeDuration = 0.3f;
  float MediumShakeAmount = 1.5f;
  float SmallShakeDuration = 0.1f;
  float SmallShakeAmount = 1.2f;
  float Input_VerticalSensitivity = 3;
  float Input_HorizontalSensitivity = 3;
  bool AllowAnalytics = true;
  // False from the start of each load until its end.
  bool IsLoaded = false;
  // Set when the application quits, so destruction handlers can skip their effects.
  bool IsQuitting = false;

  // The device's manager (the first one made), or null: of the runtime stepping on this
  // thread, or of the given one.
  static SettingsManager* Instance();
  static SettingsManager* Instance(engine::Runtime& runtime);

  // Load and save routines never overlap: one started while another is running waits
  // for it (and for every one started before it), then runs. Both return the handle of
  // the routine they started.
  engine::RoutineHandle Load();
  engine::RoutineHandle Save();

  // The application's quit notification: marks the live manager as quitting and writes
  // "Quitting the Player" to the log.
  static void Quit();
  static void Quit(engine::Runtime& runtime);

  // Whether load and save touch the preferences store at all (authored; off when unset).
  bool LocalSettings() const { return _localSettings; }
  void SetLocalSettings(bool on) { _localSettings = on; }

  void Awake() override;
  void Start() override;

 private:
  friend void RegisterSettingsComponents(engine::ComponentTypes& types);

  engine::RoutineHandle StartInTurn(engine::Routine (SettingsManager::*body)(engine::RoutineHandle));
  engine::Routine LoadRoutine(engine::RoutineHandle previous);
  engine::Routine SaveRoutine(engine::RoutineHandle previous);
  bool ReadSetting(size_t index);
  void ReadCameraOffset();
  void WriteSettings();

  bool _localSettings = false;
  // The routine running now, and the last one started while another was running.
  engine::RoutineHandle _handle;
  engine::RoutineHandle _temphandle;
};

// Names the settings components for content ("SettingsManager" and its authored fields,
// under their member names, "_localSettings" included).
void RegisterSettingsComponents(engine::ComponentTypes& types);

// What the game's set-up does for settings on each device before its first frame:
// registers the components for content and hooks the device's quitting notification to
// SettingsManager::Quit. Calling it again does nothing. A manager's Awake hooks the
// notification as well, for devices set up without it.
void InstallSettings(engine::Runtime& runtime);

}  // namespace tamo
