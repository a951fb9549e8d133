/*
 * Works out screen rectangles by recursion: each frame is built from the parent's frame, ending at
 * a root canvas or, with no rectangle above, at the whole screen with scale 1. A frame pairs
 * pixels with pixels per canvas unit, and the setters divide pixel distances by that scale to get
 * back to the stored fields.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"

namespace tamo::engine {

namespace {

Vector2 Times(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
// Component-wise division; an axis scaled to nothing reads as 0.
Vector2 Over(Vector2 a, Vector2 b) { return {b.x != 0 ? a.x / b.x : 0, b.y != 0 ? a.y / b.y : 0}; }

// Ancestors without a rectangle are skipped, so plain grouping objects do not affect the layout.
RectTransform* ParentRect(const SceneObject& object) {
  for (SceneObject* at = object.Parent(); at; at = at->Parent())
    if (auto* rect = at->GetComponent<RectTransform>()) return rect;
  return nullptr;
}

}  // namespace

RectTransform::Frame RectTransform::ParentFrame() const {
  if (RectTransform* parent = ParentRect(Owner())) return parent->OwnFrame();
  const UiSystem& ui = Ui(runtime());
  return {{0, 0, ui.ScreenSize().x, ui.ScreenSize().y}, {1, 1}};
}

RectTransform::Frame RectTransform::OwnFrame() const {
  const Canvas* canvas = Owner().GetComponent<Canvas>();
  if (canvas && canvas->IsRoot()) {
    // A world-space root is measured in its own canvas units with the pivot at the origin, not in
    // screen pixels.
    if (canvas->renderMode == Canvas::RenderMode::WorldSpace)
      return {{-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y}, {1, 1}};
    const UiSystem& ui = Ui(runtime());
    const Vector2 screen = ui.ScreenSize();
    const float scale = canvas->ScaleFor(screen, ui.Dpi());
    return {{0, 0, screen.x, screen.y}, {scale, scale}};
  }
  const Frame parent = ParentFrame();
  const Rect& p = parent.rect;
  const Vector2 boxMin{p.x + anchorMin.x * p.width, p.y + anchorMin.y * p.height};
  const Vector2 boxMax{p.x + anchorMax.x * p.width, p.y + anchorMax.y * p.height};
  const Vector2 reference{boxMin.x + (boxMax.x - boxMin.x) * pivot.x,
                          boxMin.y + (boxMax.y - boxMin.y) * pivot.y};
  const Vector2 pivotPoint = reference + Times(anchoredPosition, parent.scale);
  const Vector3 local = Owner().GetTransform().LocalScale();
  const Vector2 own{local.x, local.y};
  // With anchors 0 and 1 in a parent 200 pixels wide at scale 2, a sizeDelta of -20 gives 200 - 40
  // = 160 pixels; a local scale of 0.5 halves that to 80.
  const Vector2 size = Times((boxMax - boxMin) + Times(sizeDelta, parent.scale), own);
  return {{pivotPoint.x - pivot.x * size.x, pivotPoint.y - pivot.y * size.y, size.x, size.y},
          Times(parent.scale, own)};
}

Rect RectTransform::ScreenRect() const { return OwnFrame().rect; }

Vector2 RectTransform::Scale() const { return OwnFrame().scale; }

Vector2 RectTransform::Size() const {
  const Frame own = OwnFrame();
  return Over(own.rect.Size(), own.scale);
}

void RectTransform::SetSize(Vector2 size) {
  const Frame parent = ParentFrame();
  const Vector2 span{(anchorMax.x - anchorMin.x) * parent.rect.width,
                     (anchorMax.y - anchorMin.y) * parent.rect.height};
  // The inverse of OwnFrame before local scale: a 200 pixel span at scale 2 is 100 units, so a
  // size of 80 stores -20.
  sizeDelta = size - Over(span, parent.scale);
}

Vector2 RectTransform::ScreenToLocal(Vector2 screenPoint) const {
  const Frame own = OwnFrame();
  const Vector2 pivotPoint{own.rect.x + pivot.x * own.rect.width, own.rect.y + pivot.y * own.rect.height};
  return Over(screenPoint - pivotPoint, own.scale);
}

void RectTransform::SetScreenPosition(Vector2 screenPoint) {
  const Rect own = ScreenRect();
  const Vector2 pivotPoint{own.x + pivot.x * own.width, own.y + pivot.y * own.height};
  // Divides by the parent's scale, not the element's own, because OwnFrame multiplies
  // anchoredPosition by the parent's.
  anchoredPosition += Over(screenPoint - pivotPoint, ParentFrame().scale);
}

}  // namespace tamo::engine
