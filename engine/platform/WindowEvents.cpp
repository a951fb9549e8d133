/*
 * Sorts SDL events into UI pointers, text and editing keys for the UI, key and gamepad calls for
 * the listener, and flags for quit and resize that the owner polls. Mouse and finger positions are
 * scaled with the sizes kept by SetSizes, so those must be current before pointer events are
 * handled. The finger map and the mouse flag record which pointers are down; losing focus empties
 * both, and later moves or releases of those fingers are then ignored. UI and listener are both
 * optional, and events for an absent one are dropped.
 */
#include "engine/platform/WindowEvents.h"

#include <SDL.h>

#include <algorithm>

#include "engine/ui/UiSystem.h"

namespace tamo::engine {

namespace {

// Keeps the divisions by the window size in MouseToScreen and in the resize case away from zero.
Vector2 AtLeastOne(Vector2 size) { return {std::max(size.x, 1.0f), std::max(size.y, 1.0f)}; }

// The editing keys a text field understands.
bool UiKeyOf(SDL_Keycode key, UiKey& out) {
  switch (key) {
    case SDLK_BACKSPACE:
      out = UiKey::Backspace;
      return true;
    case SDLK_DELETE:
      out = UiKey::Delete;
      return true;
    case SDLK_LEFT:
      out = UiKey::Left;
      return true;
    case SDLK_RIGHT:
      out = UiKey::Right;
      return true;
    case SDLK_HOME:
      out = UiKey::Home;
      return true;
    case SDLK_END:
      out = UiKey::End;
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      out = UiKey::Submit;
      return true;
    default:
      return false;
  }
}

// The raw range is lopsided: 32767 gives 1, but -32768 would land just below -1 without the clamp.
float AxisValue(Sint16 raw) { return std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f); }

}  // namespace

void WindowEvents::SetSizes(Vector2 window, Vector2 drawable) {
  _window = AtLeastOne(window);
  _drawable = AtLeastOne(drawable);
}

Vector2 WindowEvents::MouseToScreen(int x, int y) const {
  // SDL counts from the top left in window units; the UI from the bottom left in pixels.
  float sx = _drawable.x / _window.x, sy = _drawable.y / _window.y;
  // With a 1280x720 window drawn at 2560x1440, the scale is 2 and a click at (100, 50) becomes
  // (200, 1340).
  return {static_cast<float>(x) * sx, _drawable.y - static_cast<float>(y) * sy};
}

// On a 2560x1440 drawable, a finger at (0.25, 0) is on the top edge and becomes (640, 1440).
Vector2 WindowEvents::TouchToScreen(float x, float y) const {
  // Fingers come in 0..1 of the window, from the top left.
  return {std::clamp(x, 0.0f, 1.0f) * _drawable.x, (1 - std::clamp(y, 0.0f, 1.0f)) * _drawable.y};
}

int WindowEvents::PointerOfFinger(long long finger, bool create) {
  if (auto found = _fingers.find(finger); found != _fingers.end()) return found->second;
  // Not -1, which is the mouse; the caller drops negative ids.
  if (!create) return -2;
  // The lowest id no finger holds, so ids stay small as fingers come and go.
  int id = 0;
  // With pointers 0 and 2 held, the next finger gets 1.
  std::set<int> taken;
  for (const auto& [_, pointer] : _fingers) taken.insert(pointer);
  while (taken.count(id)) ++id;
  _fingers[finger] = id;
  return id;
}

void WindowEvents::CancelPointers() {
  if (_ui && _mouseDown) _ui->PointerCancel(-1);
  if (_ui)
    for (const auto& [_, pointer] : _fingers) _ui->PointerCancel(pointer);
  // Cleared even without a UI, so a release that arrives later finds no press to end.
  _mouseDown = false;
  _fingers.clear();
}

void WindowEvents::Focus(bool focused) {
  // Hiding or minimizing can come along with a focus loss; only the first of them cancels pointers
  // and reaches the listener.
  if (focused == _focused) return;
  _focused = focused;
  if (!focused) CancelPointers();
  if (_listener) _listener->OnFocusChanged(focused);
}

void WindowEvents::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      _quit = true;
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          Vector2 window =
              AtLeastOne({static_cast<float>(event.window.data1), static_cast<float>(event.window.data2)});
          // Until the window says otherwise, pixels keep their ratio to window units.
          Vector2 ratio{_drawable.x / _window.x, _drawable.y / _window.y};
          // The ratio was taken before this call overwrites both sizes. At 1280x720 units and
          // 2560x1440 pixels it is 2, so a change to 1000x500 gives 2000x1000 pixels.
          SetSizes(window, {window.x * ratio.x, window.y * ratio.y});
          _resized = true;
          break;
        }
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
          Focus(false);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          Focus(true);
          break;
        case SDL_WINDOWEVENT_CLOSE:
          _quit = true;
          break;
        default:
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches also arrive as mouse events; the fingers already count.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !_ui) break;
      // A release counts only after a press seen here, so one that follows a cancelled press sends
      // no PointerUp.
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        _mouseDown = true;
        _ui->PointerDown(-1, MouseToScreen(event.button.x, event.button.y));
      } else if (_mouseDown) {
        _mouseDown = false;
        _ui->PointerUp(-1, MouseToScreen(event.button.x, event.button.y));
      }
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.which != SDL_TOUCH_MOUSEID && _ui)
        _ui->PointerMove(-1, MouseToScreen(event.motion.x, event.motion.y));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (!_ui) break;
      // Only a finger going down may claim a new pointer id; moves and releases must find an
      // existing one.
      int pointer = PointerOfFinger(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
      if (pointer < 0) break;  // a finger that went down before a lost focus
      Vector2 at = TouchToScreen(event.tfinger.x, event.tfinger.y);
      if (event.type == SDL_FINGERDOWN) _ui->PointerDown(pointer, at);
      if (event.type == SDL_FINGERMOTION) _ui->PointerMove(pointer, at);
      if (event.type == SDL_FINGERUP) {
        _ui->PointerUp(pointer, at);
        // Erased after PointerUp has used the id, which frees it for the next finger.
        _fingers.erase(event.tfinger.fingerId);
      }
      break;
    }
    case SDL_TEXTINPUT:
      if (_ui) _ui->TypeText(event.text.text);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      bool down = event.type == SDL_KEYDOWN;
      UiKey uiKey{};
      // Auto-repeats pass too, so a held Backspace keeps arriving. The listener gets the same key
      // below, whether or not the UI took it.
      if (down && _ui && UiKeyOf(event.key.keysym.sym, uiKey)) _ui->PressKey(uiKey);
      if (_listener)
        _listener->OnKey({event.key.keysym.sym, event.key.keysym.scancode, down, event.key.repeat != 0});
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // For this event `which` is a device index, while the other gamepad events carry an instance
      // id. The listener is therefore given the instance id, so later buttons, axes and removal
      // match. The pad must be opened before SDL sends its buttons and axes.
      if (SDL_GameController* pad = SDL_GameControllerOpen(event.cdevice.which)) {
        SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
        const char* name = SDL_GameControllerName(pad);
        if (_listener) _listener->OnGamepadAdded(id, name ? name : "gamepad");
      }
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      // Unplugged mid-match: the listener lets go of its state; SDL forgets the device.
      if (SDL_GameController* pad = SDL_GameControllerFromInstanceID(event.cdevice.which))
        SDL_GameControllerClose(pad);
      // Sent even when SDL no longer finds an open pad for the id, so the listener can still drop
      // its state.
      if (_listener) _listener->OnGamepadRemoved(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (_listener)
        _listener->OnGamepadButton(event.cbutton.which, event.cbutton.button,
                                   event.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (_listener)
        _listener->OnGamepadAxis(event.caxis.which, event.caxis.axis, AxisValue(event.caxis.value));
      break;
    default:
      break;
  }
}

}  // namespace tamo::engine
