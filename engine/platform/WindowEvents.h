#pragma once

#include <map>
#include <set>

#include "engine/math/Vector2.h"
#include "engine/platform/WindowInput.h"

union SDL_Event;

namespace tamo::engine {

class UiSystem;

// Turns SDL's events into the engine's: the mouse's left button and every finger become
// UI pointers (pixels, origin at the bottom left; the mouse is pointer -1, fingers count
// from 0), typed text and editing keys go to the UI as well, keys and gamepads to the
// listener. A lost focus cancels every pointer that is down, so nothing stays pressed
// while the player is elsewhere. Sizes are never below 1x1.
class WindowEvents {
 public:
  void SetUi(UiSystem* ui) { _ui = ui; }
  void SetListener(WindowInputListener* listener) { _listener = listener; }
  // The window's size in its own coordinates (where the mouse is) and in pixels (where it
  // draws); they differ on high-density screens.
  void SetSizes(Vector2 window, Vector2 drawable);

  void Handle(const SDL_Event& event);

  bool QuitRequested() const { return _quit; }
  bool Focused() const { return _focused; }
  Vector2 DrawableSize() const { return _drawable; }
  // Set by a size change; cleared by the caller once it has followed it.
  bool Resized() const { return _resized; }
  void ClearResized() { _resized = false; }

 private:
  Vector2 MouseToScreen(int x, int y) const;
  Vector2 TouchToScreen(float x, float y) const;
  int PointerOfFinger(long long finger, bool create);
  void CancelPointers();
  void Focus(bool focused);

  UiSystem* _ui = nullptr;
  WindowInputListener* _listener = nullptr;
  Vector2 _window{1, 1}, _drawable{1, 1};
  std::map<long long, int> _fingers;  // SDL finger id -> pointer id
  bool _mouseDown = false;
  bool _quit = false;
  bool _focused = true;
  bool _resized = false;
};

}  // namespace tamo::engine
