#pragma once

#include <string>

namespace tamo::engine {

// A key as the window saw it. `key` is SDL's key code (layout-dependent: SDLK_w, SDLK_ESCAPE,
// ...) and `scancode` SDL's physical position (SDL_SCANCODE_W, ...), so WASD can follow the
// keys' places on any layout.
struct KeyEvent {
  int key = 0;
  int scancode = 0;
  bool down = false;
  bool repeat = false;  // held down: the system's auto-repeat
};

// Where the window's keyboard and gamepad events go. Pointers (mouse and touch) go to the
// UI directly; keys and gamepads have no owner in the engine, so whatever keeps their
// state (the game's input) implements this and is handed to the window. Every method
// has an empty default.
class WindowInputListener {
 public:
  virtual ~WindowInputListener() = default;
  virtual void OnKey(const KeyEvent& /*event*/) {}
  // A gamepad came or went; `id` stays the same while it is plugged in.
  virtual void OnGamepadAdded(int /*id*/, const std::string& /*name*/) {}
  virtual void OnGamepadRemoved(int /*id*/) {}
  // `button` and `axis` are SDL_GameController's (SDL_CONTROLLER_BUTTON_A, ...AXIS_LEFTX).
  virtual void OnGamepadButton(int /*id*/, int /*button*/, bool /*down*/) {}
  // Sticks in -1..1 (y down, as SDL reports it), triggers in 0..1.
  virtual void OnGamepadAxis(int /*id*/, int /*axis*/, float /*value*/) {}
  // The window lost or regained the keyboard: a lost focus should release held keys.
  virtual void OnFocusChanged(bool /*focused*/) {}
};

}  // namespace tamo::engine
