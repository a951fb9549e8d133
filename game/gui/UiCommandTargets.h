#pragma once

namespace tamo::UGUI {

// What some UI commands ask of the screens that answer them (the skill choice, the main
// menu, the settings panel). A window or popup behaviour implements the interface it
// answers to; the dispatcher and the manager find it among the live windows and popups.
class SkillSelectionView {
 public:
  // Marks one of the offers (0, 1 or 2).
  virtual void SetSelection(int index) = 0;

 protected:
  ~SkillSelectionView() = default;
};

class MainMenuView {
 public:
  virtual void ToggleHamburger() = 0;
  // Shows the menu's values afresh (the GUI is back at the main-menu look).
  virtual void Refresh() = 0;

 protected:
  ~MainMenuView() = default;
};

class SettingsPanelView {
 public:
  virtual void ToggleMusic() = 0;
  virtual void ToggleSound() = 0;
  virtual void ToggleCameraShake() = 0;
  virtual void ToggleColourBlindPalette() = 0;

 protected:
  ~SettingsPanelView() = default;
};

}  // namespace tamo::UGUI
