#pragma once

#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"

namespace tamo::engine {

// The root of a UI tree. A root canvas covers the screen (or, in world space, sits in the
// world on its object); its scaler turns the authored canvas units into pixels so that
// one layout fits phones and desktops alike. Canvases draw, and take pointers, in the
// order of their sorting layer, then their sorting order, then creation; a disabled
// canvas does neither.
class Canvas : public Behaviour {
 public:
  enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingLayer = 0;
  int sortingOrder = 0;
  // A nested canvas with this set sorts on its own instead of with its parent canvas.
  bool overrideSorting = false;

  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  float scaleFactor = 1;                    // ConstantPixelSize
  Vector2 referenceResolution{1920, 1080};  // ScaleWithScreenSize
  float matchWidthOrHeight = 0.5f;          // 0 follows the width, 1 the height, between blends them
  float referenceDpi = 96;  // ConstantPhysicalSize: one canvas unit is a pixel at this density

  void Awake() override;

  // Pixels per canvas unit on a screen of this size and density.
  float ScaleFor(Vector2 screenSize, float dpi) const;
  // The canvas among this one's parents, if any.
  Canvas* ParentCanvas() const;
  bool IsRoot() const { return ParentCanvas() == nullptr; }
  // The canvas whose sorting this one draws with: itself when root or overriding.
  const Canvas& SortingCanvas() const;
};

// Fades and blocks a subtree: alpha multiplies every graphic below it; a group that is not
// interactable turns its controls off; one that does not block lets pointers through.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};

}  // namespace tamo::engine
