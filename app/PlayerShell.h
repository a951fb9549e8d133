#pragma once

#include <string>

#include "engine/core/Object.h"

namespace tamo::engine {
class Runtime;
class SceneObject;
}  // namespace tamo::engine

namespace tamo::UGUI {
class GuiManager;
}  // namespace tamo::UGUI

namespace tamo::app {

class GameDevice;

// What a player's device has around the game: the GUI (the consent screen at first start,
// the main menu, windows and HUD), the camera rig that also hears for the device, the
// sound controllers (menu sounds at the menu, game sounds in a match, the music) and the
// touch stick. Servers and headless runs have none of it.
class PlayerShell {
 public:
  explicit PlayerShell(GameDevice& device) : _device(device) {}

  // Before the device begins: what is built here stays across every scene load, and a bot
  // that plays the device's player (attached as it begins) listens in on this GUI.
  void Build();
  // After each step of the device: keeps the main menu, the sounds and the GUI's look in
  // line with where the device is.
  void AfterStep();

  // The platform's menu keys.
  void Back();     // the back key: closes the top window, or pauses; not on the consent screen
  void Pause();    // opens the pause menu in a match; again, closes it
  void Confirm();  // presses the first control a pointer can reach, as a tap would

  bool MenuShown() const { return _menuShown; }

 private:
  // A template of the shell, kept across scene loads; null (and said why) when missing.
  engine::SceneObject* Place(const std::string& address);
  void ShowMenu(UGUI::GuiManager& gui);
  void FollowSounds();
  // The menu's Host or Join left the GUI in the game's look without a match to show.
  void CatchFailedStart(UGUI::GuiManager& gui);
  // A bot answers the skill choice and the revive offer through the game, not through
  // their window and popup: those close here once answered.
  void CloseWhatTheBotAnswered(UGUI::GuiManager& gui);

  GameDevice& _device;
  bool _menuShown = false;
  bool _gameLook = false;
  bool _inMatch = false;
};

}  // namespace tamo::app
