/*
 * Connects the settings widgets with the values behind them, in both directions. A moved slider
 * calls its setter through Listen and a switch flips its cached bool; either way the value goes to
 * its owner and the widget's text follows. ShowCurrent runs the other way, from the store and the
 * camera rig to the widgets, on Awake and on each enable. The cached switch values are shared:
 * ShowSwitches reloads them, the toggles invert them, and the volume setters consult them to keep
 * a mute in force.
 */
#include "game/gui/windows/SettingsPanel.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/DeviceInstance.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioControllerBase.h"
#include "game/gui/windows/InterfaceScale.h"
#include "game/player/CameraController.h"
#include "game/player/CameraShake.h"
#include "game/player/PlayerController.h"
#include "game/settings/PreferencesKeys.h"

namespace tamo::UGUI {
namespace {

// The label and the background are tested separately, so a switch with only one of them still
// shows its state.
void ShowSwitch(engine::Image* background, engine::Text* label, bool on) {
  if (label) label->text = on ? "ON" : "OFF";
  if (background) background->color = on ? engine::Color::Green() : engine::Color::Red();
}

void Write(const engine::Ref<engine::Text>& label, const std::string& text) {
  if (engine::Text* at = label.Get()) at->text = text;
}

// Rounds to the nearest whole percent, so 0.756 reads "76 %" and an interface scale of 1.25 reads
// "125 %".
std::string Percent(float fraction) { return fmt::format("{} %", std::lround(fraction * 100)); }

// The slider moves without raising onValueChanged; otherwise showing a value would run the setter
// attached in Listen and write it straight back.
void Show(const engine::Ref<engine::Slider>& slider, float value) {
  if (engine::Slider* at = slider.Get()) at->SetValueWithoutNotify(value);
}

// Writes one camera setting on the live rig, shows it and applies it.
template <class F>
void ChangeCamera(engine::Runtime& runtime, const engine::Ref<engine::Text>& label, float value, F&& write) {
  CameraControllerBase* camera = CameraControllerBase::Instance(runtime);
  // A NaN or an infinity is dropped before it can reach the settings. In that case, or without a
  // rig, the label keeps its old text too.
  if (!camera || !std::isfinite(value)) return;
  write(camera->cameraSettings);
  Write(label, fmt::format("{}", value));
  // Applying comes after the write, so the rig works from the new value.
  camera->ApplySettings();
}

}  // namespace

SettingsPanel* SettingsPanel::Instance(engine::Runtime& runtime) {
  return engine::DeviceInstance<SettingsPanel>::Get(runtime);
}

void SettingsPanel::Awake() {
  engine::DeviceInstance<SettingsPanel>::Set(runtime(), this);
  Listen(xPosSlider, &SettingsPanel::SetCameraX);
  Listen(zPosSlider, &SettingsPanel::SetCameraZ);
  Listen(xRotSlider, &SettingsPanel::SetCameraXAngle);
  Listen(yRotSlider, &SettingsPanel::SetCameraYAngle);
  Listen(zoomSlider, &SettingsPanel::SetCameraZoom);
  Listen(musicVolumeSlider, &SettingsPanel::SetMusicVolume);
  Listen(soundVolumeSlider, &SettingsPanel::SetSoundVolume);
  Listen(uiScaleSlider, &SettingsPanel::SetInterfaceScale);
  ShowCurrent();
}

void SettingsPanel::OnEnable() {
  GuiWindowBase::OnEnable();
  ShowCurrent();
}

void SettingsPanel::OnDestroy() { engine::DeviceInstance<SettingsPanel>::Clear(runtime(), this); }

// The setter is passed as a member pointer, so one lambda body serves each slider. The panel is
// held as a Ref and resolved on each change, because the slider may outlive it. Each call adds one
// more listener, so a slider should be passed here once; Awake does this.
void SettingsPanel::Listen(const engine::Ref<engine::Slider>& slider, void (SettingsPanel::*setter)(float)) {
  engine::Slider* at = slider.Get();
  if (!at) return;
  engine::Ref<SettingsPanel> self(this);
  at->onValueChanged.AddListener([self, setter](float value) {
    if (SettingsPanel* panel = self.Get()) (panel->*setter)(value);
  });
}

void SettingsPanel::ShowCurrent() {
  // The camera sliders follow the rig of the local player; without one they keep what they
  // show (the authored values at first).
  CameraControllerBase* camera = CameraControllerBase::Instance(runtime());
  if (camera && PlayerController::Instance(runtime())) {
    const CameraSettings& settings = camera->cameraSettings;
    Show(xPosSlider, settings.CameraOffset.x);
    // The z slider stands for the offset's y component, here and in SetCameraZ. The two must
    // agree, or reopening the panel would show a different value from the one set.
    Show(zPosSlider, settings.CameraOffset.y);
    Show(xRotSlider, settings.verticalAngle);
    Show(yRotSlider, settings.horizontalAngle);
    Show(zoomSlider, settings.zoomDistance);
  }
  const engine::PreferencesStore& prefs = runtime().Prefs();
  const float music = ReadFloat(prefs, PreferencesKeys::MusicVolume);
  const float sound = ReadFloat(prefs, PreferencesKeys::SfxVolume);
  Show(musicVolumeSlider, music);
  Show(soundVolumeSlider, sound);
  Write(musicVolumeText, Percent(music));
  Write(soundVolumeText, Percent(sound));
  const float scale = InterfaceScale::Stored(runtime());
  Show(uiScaleSlider, scale);
  Write(uiScaleText, Percent(scale));
  ShowSwitches();
}

// The fields are reloaded as well as shown, because each toggle inverts its field: with a stale
// one, the first click would ask for the state already in force.
void SettingsPanel::ShowSwitches() {
  const engine::PreferencesStore& prefs = runtime().Prefs();
  musicValue = ReadBool(prefs, PreferencesKeys::AllowMusic);
  soundValue = ReadBool(prefs, PreferencesKeys::AllowSounds);
  shakeValue = CameraShake::ShakesAllowed(runtime());
  colourBlindValue = ReadBool(prefs, PreferencesKeys::ColourBlindPalette);
  ShowSwitch(musicBG.Get(), musicText.Get(), musicValue);
  ShowSwitch(soundBG.Get(), soundText.Get(), soundValue);
  ShowSwitch(shakeBG.Get(), shakeText.Get(), shakeValue);
  ShowSwitch(colourBlindBG.Get(), colourBlindText.Get(), colourBlindValue);
}

// The field flips first, so the audio controller and the switch both get the new value.
void SettingsPanel::ToggleMusic() {
  musicValue = !musicValue;
  Audio::AudioControllerBase::AllowMusic(musicValue);
  ShowSwitch(musicBG.Get(), musicText.Get(), musicValue);
}

void SettingsPanel::ToggleSound() {
  soundValue = !soundValue;
  Audio::AudioControllerBase::AllowSounds(soundValue);
  ShowSwitch(soundBG.Get(), soundText.Get(), soundValue);
}

void SettingsPanel::ToggleCameraShake() {
  shakeValue = !shakeValue;
  CameraShake::AllowShakes(runtime(), shakeValue);
  ShowSwitch(shakeBG.Get(), shakeText.Get(), shakeValue);
}

// Here the panel writes the store itself and saves at once, where the other toggles hand the value
// to the audio controller or CameraShake.
void SettingsPanel::ToggleColourBlindPalette() {
  colourBlindValue = !colourBlindValue;
  engine::PreferencesStore& prefs = runtime().Prefs();
  WriteBool(prefs, PreferencesKeys::ColourBlindPalette, colourBlindValue);
  prefs.Save();
  ShowSwitch(colourBlindBG.Get(), colourBlindText.Get(), colourBlindValue);
}

void SettingsPanel::SetCameraX(float x) {
  ChangeCamera(runtime(), xPosText, x, [x](CameraSettings& s) { s.CameraOffset.x = x; });
}
void SettingsPanel::SetCameraZ(float z) {
  ChangeCamera(runtime(), zPosText, z, [z](CameraSettings& s) { s.CameraOffset.y = z; });
}
// The x slider drives the vertical angle and the y slider the horizontal one, the same pairing
// ShowCurrent reads back.
void SettingsPanel::SetCameraXAngle(float x) {
  ChangeCamera(runtime(), xRotText, x, [x](CameraSettings& s) { s.verticalAngle = x; });
}
void SettingsPanel::SetCameraYAngle(float y) {
  ChangeCamera(runtime(), yRotText, y, [y](CameraSettings& s) { s.horizontalAngle = y; });
}
// Negative distances are stored as 0: -2 becomes 0, while 5 stays 5.
void SettingsPanel::SetCameraZoom(float z) {
  // A camera in front of the player sees nothing of it.
  ChangeCamera(runtime(), zoomText, z, [z](CameraSettings& s) { s.zoomDistance = std::max(0.f, z); });
}

// The mute is applied again after the volume, so it has the last word on the group. The label
// still follows the slider while music is off.
void SettingsPanel::SetMusicVolume(float fraction) {
  Audio::AudioControllerBase::SetMusicVolume(fraction);
  if (!musicValue) Audio::AudioControllerBase::AllowMusic(false);  // a muted group stays muted
  Write(musicVolumeText, Percent(fraction));
}

// One slider sets both the effects and the menu volume, and the sound switch is applied again
// after both.
void SettingsPanel::SetSoundVolume(float fraction) {
  Audio::AudioControllerBase::SetSfxVolume(fraction);
  Audio::AudioControllerBase::SetMenuVolume(fraction);
  if (!soundValue) Audio::AudioControllerBase::AllowSounds(false);
  Write(soundVolumeText, Percent(fraction));
}

void SettingsPanel::SetInterfaceScale(float scale) {
  InterfaceScale::Set(runtime(), scale);
  // The label is read back after Set, so it shows the scale that was kept and not the one passed
  // in.
  Write(uiScaleText, Percent(InterfaceScale::Stored(runtime())));
}

}  // namespace tamo::UGUI
