#pragma once

#include <vector>

#include "engine/math/Vector2.h"

namespace tamo::engine {

class Runtime;
class Graphic;
class Canvas;

// A graphic in the order a renderer draws it, later above earlier.
struct DrawItem {
  Graphic* graphic = nullptr;
  const Canvas* canvas = nullptr;  // the canvas it sorts with
  float alpha = 1;                 // the product of the canvas groups above it
  bool blocksRaycasts = true;      // no canvas group above it lets pointers through
  bool interactable = true;        // no canvas group above it turns controls off
};

// Every drawn graphic of the device: canvases by sorting layer, then sorting order;
// inside a canvas in hierarchy order (parents before children, siblings in order).
// Inactive objects, disabled canvases and disabled graphics are left out.
std::vector<DrawItem> CollectDrawOrder(Runtime& runtime);

// The raycast targets under a screen point, topmost first. World-space canvases take no
// screen pointers.
std::vector<DrawItem> RaycastAll(Runtime& runtime, Vector2 screenPoint);

}  // namespace tamo::engine
