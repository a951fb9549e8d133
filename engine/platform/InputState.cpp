/*
 * Holds the latest key and gamepad state and turns it into direction vectors. Writers set bits and
 * axes at any time, while gamepad reads are masked by the connected flag, so input stored without
 * a gamepad stays hidden. Both direction methods go through those guarded reads.
 */
#include "engine/platform/InputState.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"

namespace tamo::engine {
namespace {

// NaN is tested first because std::clamp would hand it back unchanged.
float ClampAxis(float value) { return std::isnan(value) ? 0.f : std::clamp(value, -1.f, 1.f); }

}  // namespace

void InputState::SetKey(Key key, bool down) {
  // Count is one past the last bit, where bitset::set throws.
  if (key != Key::Count) _keys.set(static_cast<size_t>(key), down);
}

bool InputState::IsKeyDown(Key key) const {
  return key != Key::Count && _keys.test(static_cast<size_t>(key));
}

void InputState::SetGamepadConnected(bool connected) {
  _gamepadConnected = connected;
  // Input held at the moment of disconnecting must not reappear on reconnecting.
  if (!connected) {
    _leftStick = {};
    _buttons.reset();
  }
}

void InputState::SetGamepadLeftStick(Vector2 axes) { _leftStick = {ClampAxis(axes.x), ClampAxis(axes.y)}; }

Vector2 InputState::GamepadLeftStick() const { return _gamepadConnected ? _leftStick : Vector2{}; }

void InputState::SetGamepadButton(GamepadButton button, bool down) {
  if (button != GamepadButton::Count) _buttons.set(static_cast<size_t>(button), down);
}

bool InputState::IsGamepadButtonDown(GamepadButton button) const {
  return _gamepadConnected && button != GamepadButton::Count && _buttons.test(static_cast<size_t>(button));
}

void InputState::ReleaseAll() {
  _keys.reset();
  _buttons.reset();
  _leftStick = {};
}

Vector2 InputState::KeyboardDirection() const {
  auto axis = [this](Key minus1, Key minus2, Key plus1, Key plus2) {
    const bool minus = IsKeyDown(minus1) || IsKeyDown(minus2);
    const bool plus = IsKeyDown(plus1) || IsKeyDown(plus2);
    return static_cast<float>(plus) - static_cast<float>(minus);
  };
  return {axis(Key::A, Key::Left, Key::D, Key::Right), axis(Key::S, Key::Down, Key::W, Key::Up)};
}

Vector2 InputState::GamepadDirection(float deadZone) const {
  const Vector2 stick = GamepadLeftStick();
  const float length = std::min(stick.Magnitude(), 1.f);
  // The 0.99 cap keeps the divisor 1 - deadZone above zero. With a dead zone of 0.2, a deflection
  // of 0.6 scales to 0.4 / 0.8 = 0.5.
  deadZone = std::clamp(deadZone, 0.f, 0.99f);
  // A centred stick leaves here even with a zero dead zone, so a zero vector is never normalized.
  if (length <= deadZone) return {};
  // Past the dead zone the deflection grows from 0 again, so a light push is a slow one.
  const float scaled = (length - deadZone) / (1 - deadZone);
  const Vector2 direction = stick.Normalized();
  return {direction.x * scaled, direction.y * scaled};
}

InputState& Input(Runtime& runtime) { return runtime.GetServices().Get<InputState>(); }

}  // namespace tamo::engine
