#pragma once

#include "engine/math/Vector2.h"

namespace tamo::engine {

// An axis-aligned rectangle on the screen: pixels, origin at the bottom left, y up.
struct Rect {
  float x = 0;  // left edge
  float y = 0;  // bottom edge
  float width = 0;
  float height = 0;

  constexpr float XMax() const { return x + width; }
  constexpr float YMax() const { return y + height; }
  constexpr Vector2 Min() const { return {x, y}; }
  constexpr Vector2 Size() const { return {width, height}; }
  constexpr Vector2 Center() const { return {x + width / 2, y + height / 2}; }
  // Edges included, so a point on the border of two touching rectangles hits both.
  constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x <= XMax() && p.y >= y && p.y <= YMax(); }
  // The smallest rectangle holding both.
  static Rect Union(const Rect& a, const Rect& b);
};

constexpr bool operator==(const Rect& a, const Rect& b) { return a.Min() == b.Min() && a.Size() == b.Size(); }

// Nine points of a box, shared by text alignment and the layout groups' child alignment.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// How far along each axis the anchor sits: x 0 left .. 1 right, y 0 top .. 1 bottom.
constexpr Vector2 AnchorFraction(TextAnchor anchor) {
  const int i = static_cast<int>(anchor);
  return {static_cast<float>(i % 3) / 2, static_cast<float>(i / 3) / 2};
}

}  // namespace tamo::engine
