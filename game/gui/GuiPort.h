#pragma once

#include <functional>
#include <string>

#include "engine/core/Object.h"

namespace tamo::engine {
class Runtime;
class Transform;
}  // namespace tamo::engine

namespace tamo {

// The interface port of a device: everything game code asks of the interface, in one
// place. The interface's managers fill their part when they are created (the GUI manager
// its windows, popups, messages and loading screen; the HUD manager its numbers; the
// camera rig its target), each naming the object whose life bounds the calls. A part that
// is not filled, or whose owner is gone, is skipped without a message, as for any missing
// singleton. One per device (a runtime service).
class GuiPort {
 public:
  struct Gui {
    engine::ObjectRef owner;
    std::function<void(const std::string& header, bool addToHistory)> openWindow;
    std::function<void(const std::string& header)> openPopup;
    // A message template by name with its text, shown for `seconds` and then hiding itself.
    std::function<void(const std::string& templateName, const std::string& text, float seconds)> showMessage;
    std::function<void()> showLoadingScreen;
    std::function<void()> hideLoadingScreen;
    std::function<void()> switchToMainMenu;  // the main-menu look
    // A message template by name with its text; with `autoHide` false it stays until
    // hidden. Gives the shown message, or none.
    std::function<engine::ObjectRef(const std::string& templateName, const std::string& text, float seconds,
                                    bool autoHide)>
        showTextMessage;
    std::function<void(const engine::ObjectRef& message)> hideMessage;
    // The room-transition screen over the view (the win sequence shows it).
    std::function<void()> showRoomLoadingScreen;
  };
  struct Hud {
    engine::ObjectRef owner;
    std::function<void(float maxHp, float health)> hpChanged;
    std::function<void(float prev, float cur, float next, int curlvl)> updateXp;
    std::function<void()> setMaxLevel;
    std::function<void(int kills)> showKills;
    // The touch stick hides the HUD's content while a finger is on it.
    std::function<void()> hideContent;
    std::function<void()> showContent;
    std::function<void(const std::string& text)> setAddressLabel;
    // The marker that the room is done and the way on is open.
    std::function<void(bool show)> showGoToNextScreen;
  };
  struct Camera {
    engine::ObjectRef owner;
    std::function<void(engine::Transform& target)> follow;
    // A short shake of this device's view: `amount` for `duration` seconds.
    std::function<void(float duration, float amount)> shake;
  };

  Gui gui;
  Hud hud;
  Camera camera;

  static GuiPort& Of(engine::Runtime& runtime);

  bool HasGui() const { return gui.owner.IsAlive(); }
  bool HasHud() const { return hud.owner.IsAlive(); }
  bool HasCamera() const { return camera.owner.IsAlive(); }

  // Each runs through the part that is filled, or does nothing.
  void OpenWindow(const std::string& header, bool addToHistory) const;
  void OpenPopup(const std::string& header) const;
  void ShowMessage(const std::string& templateName, const std::string& text, float seconds) const;
  void ShowLoadingScreen() const;
  void HideLoadingScreen() const;
  void SwitchToMainMenu() const;
  engine::ObjectRef ShowTextMessage(const std::string& templateName, const std::string& text, float seconds,
                                    bool autoHide) const;
  void HideMessage(const engine::ObjectRef& message) const;
  // Without a GUI the device still runs the screen's steps (RoomUITransition), so the
  // match hears that this device is ready for the next room.
  void ShowRoomLoadingScreen(engine::Runtime& runtime) const;
  void HPChanged(float maxHp, float health) const;
  void UpdateXP(float prev, float cur, float next, int curlvl) const;
  void SetMaxLevel() const;
  void ShowKills(int kills) const;
  void HideHudContent() const;
  void ShowHudContent() const;
  void SetAddressLabel(const std::string& text) const;
  void ShowGoToNextScreen(bool show) const;
  void CameraFollow(engine::Transform& target) const;
  void CameraShake(float duration, float amount) const;
};

}  // namespace tamo
