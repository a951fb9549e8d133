/*
 * Turns window key and gamepad events into the engine's input state and into calls of three menu
 * callbacks. Key and button events pass through KeyOf and ButtonOf first, and codes these don't
 * map are dropped. One gamepad id is held at a time, and button, axis and removal events from
 * other ids are ignored. Menu callbacks run inside the event call, after the input state has been
 * updated.
 */
#include "app/InputBridge.h"

#include <SDL2/SDL_gamecontroller.h>
#include <SDL2/SDL_scancode.h>

namespace tamo::app {

using engine::GamepadButton;
using engine::Key;

std::optional<Key> InputBridge::KeyOf(int scancode) {
  switch (scancode) {
    case SDL_SCANCODE_W:
      return Key::W;
    case SDL_SCANCODE_A:
      return Key::A;
    case SDL_SCANCODE_S:
      return Key::S;
    case SDL_SCANCODE_D:
      return Key::D;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_RETURN:
      return Key::Enter;
    default:
      return std::nullopt;
  }
}

std::optional<GamepadButton> InputBridge::ButtonOf(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return GamepadButton::South;
    case SDL_CONTROLLER_BUTTON_B:
      return GamepadButton::East;
    case SDL_CONTROLLER_BUTTON_X:
      return GamepadButton::West;
    case SDL_CONTROLLER_BUTTON_Y:
      return GamepadButton::North;
    case SDL_CONTROLLER_BUTTON_BACK:
      return GamepadButton::Back;
    case SDL_CONTROLLER_BUTTON_START:
      return GamepadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return GamepadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return GamepadButton::RightShoulder;
    default:
      return std::nullopt;
  }
}

void InputBridge::OnKey(const engine::KeyEvent& event) {
  // Key repeats are dropped, so holding Escape down calls the back callback once.
  if (event.repeat) return;
  std::optional<Key> key = KeyOf(event.scancode);
  if (!key) return;
  _input.SetKey(*key, event.down);
  if (event.down && *key == Key::Escape) Press(_menu.back);
}

void InputBridge::OnGamepadAdded(int id, const std::string&) {
  if (_gamepad) return;
  _gamepad = id;
  _leftStick = {};
  _input.SetGamepadConnected(true);
}

// Unplugged mid-match: the player stops instead of running on with the last tilt.
void InputBridge::OnGamepadRemoved(int id) {
  if (_gamepad != id) return;
  // With the id cleared, the next gamepad added becomes the one that steers.
  _gamepad.reset();
  _leftStick = {};
  _input.SetGamepadLeftStick({});
  // The loop runs from 0 up to Count, so Count must stay the last enumerator for the release to
  // reach every button.
  for (int b = 0; b < static_cast<int>(GamepadButton::Count); ++b)
    _input.SetGamepadButton(static_cast<GamepadButton>(b), false);
  _input.SetGamepadConnected(false);
}

void InputBridge::OnGamepadButton(int id, int button, bool down) {
  if (_gamepad != id) return;
  std::optional<GamepadButton> mapped = ButtonOf(button);
  if (!mapped) return;
  _input.SetGamepadButton(*mapped, down);
  // A release ends here: the menu callbacks answer the press only, so one tap acts once.
  if (!down) return;
  if (*mapped == GamepadButton::East) Press(_menu.back);
  if (*mapped == GamepadButton::Start) Press(_menu.pause);
  if (*mapped == GamepadButton::South) Press(_menu.confirm);
}

// An event carries a single axis, so _leftStick keeps the other one's last value and both are sent
// together: x at 0.5 followed by a y event of 0.25 sends (0.5, -0.25).
void InputBridge::OnGamepadAxis(int id, int axis, float value) {
  if (_gamepad != id) return;
  // SDL's sticks count y downwards; the game's axes count it up the screen.
  if (axis == SDL_CONTROLLER_AXIS_LEFTX)
    _leftStick.x = value;
  else if (axis == SDL_CONTROLLER_AXIS_LEFTY)
    _leftStick.y = -value;
  else
    return;
  _input.SetGamepadLeftStick(_leftStick);
}

void InputBridge::OnFocusChanged(bool focused) {
  if (!focused) _input.ReleaseAll();
}

}  // namespace tamo::app
