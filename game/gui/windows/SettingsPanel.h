#pragma once

#include "engine/core/Object.h"
#include "game/gui/GuiPanelBase.h"
#include "game/gui/UiCommandTargets.h"

namespace tamo::engine {
class Image;
class Runtime;
class Slider;
class Text;
}  // namespace tamo::engine

namespace tamo::UGUI {

// The settings window: music and sound switches and volumes, the camera's offset, turn,
// tilt and zoom (live on the camera rig), the camera shake switch, and the accessibility
// choices (the colour-blind palette, the interface's size). Every change takes effect at
// once and is kept in the preferences store by its owner.
class SettingsPanel : public GuiWindowBase, public SettingsPanelView {
 public:
  // A switch shows "ON" on green or "OFF" on red.
  engine::Ref<engine::Image> soundBG, musicBG, shakeBG, colourBlindBG;
  engine::Ref<engine::Text> soundText, musicText, shakeText, colourBlindText;
  bool soundValue = true;
  bool musicValue = true;
  bool shakeValue = true;
  bool colourBlindValue = false;
  engine::Ref<engine::Slider> xPosSlider, zPosSlider, xRotSlider, yRotSlider, zoomSlider;
  engine::Ref<engine::Text> xPosText, zPosText, xRotText, yRotText, zoomText;
  engine::Ref<engine::Slider> musicVolumeSlider, soundVolumeSlider, uiScaleSlider;
  engine::Ref<engine::Text> musicVolumeText, soundVolumeText, uiScaleText;

  static SettingsPanel* Instance(engine::Runtime& runtime);

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  void ToggleMusic() override;
  void ToggleSound() override;
  void ToggleCameraShake() override;
  void ToggleColourBlindPalette() override;

  // Each writes one camera setting and applies it, when a camera rig exists.
  void SetCameraX(float x);
  void SetCameraZ(float z);
  void SetCameraXAngle(float x);
  void SetCameraYAngle(float y);
  void SetCameraZoom(float z);
  // Volumes are fractions 0..1; the interface size runs 0.75..1.5.
  void SetMusicVolume(float fraction);
  void SetSoundVolume(float fraction);
  void SetInterfaceScale(float scale);

 private:
  void Listen(const engine::Ref<engine::Slider>& slider, void (SettingsPanel::*setter)(float));
  // Sliders and switches from what is stored and what the camera rig holds now.
  void ShowCurrent();
  void ShowSwitches();
};

}  // namespace tamo::UGUI
