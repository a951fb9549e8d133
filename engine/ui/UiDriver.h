#pragma once

#include <string>
#include <string_view>

#include "engine/math/Vector2.h"

namespace tamo::engine {

class Runtime;
class SceneObject;

// Presses controls by name the way a player does: through the screen point at the
// control's centre and the real pointer path, so a control hidden, covered or outside
// the screen cannot be pressed. Tests and bots use it; the press is routed next frame.
class UiDriver {
 public:
  explicit UiDriver(Runtime& runtime, int pointerId = 0) : _runtime(runtime), _pointerId(pointerId) {}

  // A press and release on the named object ("Window/Panel/Button" from a root object, or
  // an object's name alone). False, with the reason in Error(), when it cannot be pressed.
  bool Tap(std::string_view path);
  // Presses the named object and drags the pointer by `delta` pixels, then releases.
  bool Drag(std::string_view path, Vector2 delta, int steps = 4);
  const std::string& Error() const { return _error; }

 private:
  bool Reach(std::string_view path, Vector2& point);

  Runtime& _runtime;
  int _pointerId;
  std::string _error;
};

}  // namespace tamo::engine
