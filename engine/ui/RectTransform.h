#pragma once

#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/ui/UiRect.h"

namespace tamo::engine {

class Canvas;

// Where a UI element sits inside its parent's rectangle. The anchors are fractions of
// the parent's rectangle (equal anchors pin a point, apart they stretch); the pivot is
// the fraction of the element's own rectangle that sits at the anchored position;
// sizeDelta is the size beyond the anchors' span. anchoredPosition and sizeDelta are in
// canvas units, which the root canvas's scale turns into pixels. The object's local scale
// (x and y; rotation is not taken into account) grows or shrinks the rectangle around its pivot
// and everything inside it, as a UI animation's pulse does, and pointers hit it at that size.
//
// The screen rectangle is computed from the parent chain each time it is asked for, so it
// follows screen-size and parent changes without anything to invalidate.
class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeDelta{100, 100};
  Vector2 anchoredPosition;

  // The rectangle on the screen, in pixels. A root canvas's object covers the screen.
  Rect ScreenRect() const;
  // Pixels per canvas unit inside this rectangle on each axis: the root canvas's scale times
  // the local scales down to here (1 outside any canvas).
  Vector2 Scale() const;
  // The rectangle's size in canvas units, before its own scale.
  Vector2 Size() const;
  // Makes the rectangle this size in canvas units, keeping the anchors.
  void SetSize(Vector2 size);

  // A screen point as canvas units from the pivot (what a drag inside the element reads).
  Vector2 ScreenToLocal(Vector2 screenPoint) const;
  // Moves the element so that its pivot lands on this screen point.
  void SetScreenPosition(Vector2 screenPoint);
  bool Contains(Vector2 screenPoint) const { return ScreenRect().Contains(screenPoint); }

  // A rectangle on the screen and the pixels per canvas unit inside it.
  struct Frame {
    Rect rect;
    Vector2 scale{1, 1};
  };
  Frame ParentFrame() const;
  Frame OwnFrame() const;
};

}  // namespace tamo::engine
