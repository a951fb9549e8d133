#pragma once

#include <algorithm>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace tamo::engine {

// The ground plane seen from straight above: world x to the right, world z up the screen,
// `unitsHigh` world units across the screen's height around `center`.
struct TopDownView {
  Vector3 center;
  float unitsHigh = 24;
  Vector2 screen{1, 1};

  float PixelsPerUnit() const { return std::max(screen.y, 1.0f) / std::max(unitsHigh, 0.001f); }
  Vector2 WorldToScreen(Vector3 world) const {
    float scale = PixelsPerUnit();
    return {screen.x / 2 + (world.x - center.x) * scale, screen.y / 2 + (world.z - center.z) * scale};
  }
};

}  // namespace tamo::engine
