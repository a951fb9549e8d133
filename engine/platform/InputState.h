#pragma once

#include <bitset>

#include "engine/math/Vector2.h"

namespace tamo::engine {

class Runtime;

// The keys the game reads. Letters are by their place on a QWERTY board (the platform
// layer maps scancodes), so WASD stays under the same fingers on every layout.
enum class Key { W, A, S, D, Up, Down, Left, Right, Space, Escape, Enter, Count };

// A gamepad's buttons by position: South is the bottom face button.
enum class GamepadButton { South, East, West, North, Back, Start, LeftShoulder, RightShoulder, Count };

// What the keyboard and the gamepad hold down right now, platform-neutral: the platform
// layer (SDL in the app, the test in tests) writes it, game code reads it. Axes follow the
// screen's convention: x to the right, y up. One per device (a runtime service).
class InputState {
 public:
  void SetKey(Key key, bool down);
  bool IsKeyDown(Key key) const;

  // The gamepad in use; without one its stick reads zero and no button is down.
  void SetGamepadConnected(bool connected);
  bool GamepadConnected() const { return _gamepadConnected; }
  // Each axis in [-1, 1]; values outside are clamped, NaN reads as 0.
  void SetGamepadLeftStick(Vector2 axes);
  Vector2 GamepadLeftStick() const;
  void SetGamepadButton(GamepadButton button, bool down);
  bool IsGamepadButtonDown(GamepadButton button) const;

  // Lets go of everything (the window lost focus, so releases will not arrive).
  void ReleaseAll();

  // The direction WASD and the arrow keys point: each axis -1, 0 or 1, opposite keys
  // cancelling out.
  Vector2 KeyboardDirection() const;
  // The gamepad's left stick with a radial dead zone: zero inside `deadZone`, and beyond
  // it rescaled so that the edge of the dead zone is 0 and full deflection stays 1.
  Vector2 GamepadDirection(float deadZone) const;

 private:
  std::bitset<static_cast<size_t>(Key::Count)> _keys;
  std::bitset<static_cast<size_t>(GamepadButton::Count)> _buttons;
  bool _gamepadConnected = false;
  Vector2 _leftStick;
};

// The device's keyboard and gamepad state.
InputState& Input(Runtime& runtime);

}  // namespace tamo::engine
