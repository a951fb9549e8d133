/*
 * Computes how many pixels a canvas unit takes on a given screen, and finds which canvas up the
 * hierarchy decides the sorting.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/ui/UiSystem.h"

namespace tamo::engine {

void Canvas::Awake() { Ui(runtime()); }

float Canvas::ScaleFor(Vector2 screenSize, float dpi) const {
  switch (scaleMode) {
    case ScaleMode::ConstantPixelSize:
      return scaleFactor > 0 ? scaleFactor : 1;
    case ScaleMode::ConstantPhysicalSize:
      return dpi > 0 && referenceDpi > 0 ? dpi / referenceDpi : 1;
    case ScaleMode::ScaleWithScreenSize:
      break;
  }
  // The logarithms below need positive ratios, so an unusable size falls back to a scale of 1.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenSize.x <= 0 || screenSize.y <= 0)
    return 1;
  // Blending in log space: a screen twice as wide and half as high scales by 1 at 0.5.
  const float logWidth = std::log2(screenSize.x / referenceResolution.x);
  const float logHeight = std::log2(screenSize.y / referenceResolution.y);
  const float match = Mathf::Clamp01(matchWidthOrHeight);
  // For 3840x1080 against 1920x1080 the logs are 1 and 0; a match of 0.5 gives 2^0.5, about 1.41.
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

Canvas* Canvas::ParentCanvas() const {
  // The search starts at the parent object so that this canvas cannot find itself.
  SceneObject* parent = Owner().Parent();
  return parent ? parent->GetComponentInParent<Canvas>() : nullptr;
}

const Canvas& Canvas::SortingCanvas() const {
  const Canvas* at = this;
  while (!at->overrideSorting)
    if (const Canvas* up = at->ParentCanvas())
      at = up;
    else
      break;
  return *at;
}

}  // namespace tamo::engine
