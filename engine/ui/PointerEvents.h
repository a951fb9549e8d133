#pragma once

#include "engine/core/Object.h"
#include "engine/math/Vector2.h"

namespace tamo::engine {

class SceneObject;

// Keys a focused text field reacts to.
enum class UiKey { Backspace, Delete, Left, Right, Home, End, Submit };

// One pointer (a finger or the mouse) as a handler sees it. Positions are screen pixels,
// origin at the bottom left.
struct PointerEvent {
  static constexpr int Mouse = -1;  // touches count from 0

  int pointerId = Mouse;
  Vector2 position;
  Vector2 delta;  // since the pointer's previous event
  Vector2 pressPosition;
  double pressTime = 0;  // unscaled seconds
  bool dragging = false;
  Ref<SceneObject> pressed;  // the object the press went to
  Ref<SceneObject> hit;      // the topmost target under the pointer now
};

// What a behaviour implements to receive pointers. The events of a press go to the
// nearest object, from the hit target up through its parents, that has a handler of
// that kind; from then on that pointer's move and release go there, wherever it is.
class PointerDownHandler {
 public:
  virtual void OnPointerDown(PointerEvent& event) = 0;

 protected:
  ~PointerDownHandler() = default;
};

// The release of a press that went to this object, over it or not.
class PointerUpHandler {
 public:
  virtual void OnPointerUp(PointerEvent& event) = 0;

 protected:
  ~PointerUpHandler() = default;
};

// A press and a release both over this object.
class PointerClickHandler {
 public:
  virtual void OnPointerClick(PointerEvent& event) = 0;

 protected:
  ~PointerClickHandler() = default;
};

// Moves of a pressed pointer once it has gone past the drag threshold.
class DragHandler {
 public:
  virtual void OnBeginDrag(PointerEvent&) {}
  virtual void OnDrag(PointerEvent& event) = 0;
  virtual void OnEndDrag(PointerEvent&) {}

 protected:
  ~DragHandler() = default;
};

// A press held down for the hold threshold, once per press.
class PointerHoldHandler {
 public:
  virtual void OnPointerHold(PointerEvent& event) = 0;

 protected:
  ~PointerHoldHandler() = default;
};

}  // namespace tamo::engine
