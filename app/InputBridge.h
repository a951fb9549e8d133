#pragma once

#include <functional>
#include <optional>
#include <utility>

#include "engine/platform/InputState.h"
#include "engine/platform/WindowInput.h"

namespace tamo::app {

// The window's keys and gamepad into the device's input state, which the stick reads as
// it reads a finger: WASD and the arrows by their place on the board, the first gamepad's
// left stick and face buttons. A lost focus lets go of everything held. The menu keys go
// to the GUI as they go down: Escape and the gamepad's B are the back key, its Start
// pauses and its A confirms.
class InputBridge final : public engine::WindowInputListener {
 public:
  struct MenuKeys {
    std::function<void()> back, pause, confirm;
  };

  explicit InputBridge(engine::InputState& input, MenuKeys menu = {})
      : _input(input), _menu(std::move(menu)) {}

  // The key the game reads at this SDL scancode, if any.
  static std::optional<engine::Key> KeyOf(int scancode);
  // The gamepad button the game reads for this SDL game controller button, if any.
  static std::optional<engine::GamepadButton> ButtonOf(int button);

  void OnKey(const engine::KeyEvent& event) override;
  void OnGamepadAdded(int id, const std::string& name) override;
  void OnGamepadRemoved(int id) override;
  void OnGamepadButton(int id, int button, bool down) override;
  void OnGamepadAxis(int id, int axis, float value) override;
  void OnFocusChanged(bool focused) override;

 private:
  void Press(const std::function<void()>& key) const {
    if (key) key();
  }

  engine::InputState& _input;
  MenuKeys _menu;
  std::optional<int> _gamepad;  // the one that steers: the first plugged in
  engine::Vector2 _leftStick;
};

}  // namespace tamo::app
