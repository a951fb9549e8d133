#pragma once

#include <optional>
#include <span>

#include "engine/math/Vector2.h"

// Exact geometry of a circle moving in a straight line against a resting circle or convex
// polygon, for swept queries. Plain math on ground-plane points, no world involved.
namespace tamo::engine::swept_circle {

// How far inside a shape the moving circle must start to count as starting inside rather
// than touching it (Box2D's linear slop).
constexpr float kSlop = 0.005f;

struct Hit {
  float fraction = 0;         // of the translation, 0..1, where the circle first touches
  bool startsInside = false;  // overlapping by more than kSlop already at the start
  Vector2 point;              // on the shape's outline
  Vector2 normal;             // unit, from the shape towards the moving circle's centre
};

// The circle of `radius` at `from`, moved by `translation`, against a circle. A circle
// that starts touching (closer than kSlop to the outline, on either side) and moves away
// or along does not hit; one that moves in hits at fraction 0. Empty when they never touch
// on the way.
std::optional<Hit> SweepAgainstCircle(Vector2 from, Vector2 translation, float radius, Vector2 center,
                                      float otherRadius);

// The same against a convex polygon given counter-clockwise, with each edge's outward unit
// normal (normals[i] belongs to the edge from vertices[i] to vertices[i + 1]).
std::optional<Hit> SweepAgainstPolygon(Vector2 from, Vector2 translation, float radius,
                                       std::span<const Vector2> vertices, std::span<const Vector2> normals);

// Distance from a point to the outline of a circle or convex polygon, 0 inside.
float DistanceToCircle(Vector2 point, Vector2 center, float radius);
float DistanceToPolygon(Vector2 point, std::span<const Vector2> vertices, std::span<const Vector2> normals);

}  // namespace tamo::engine::swept_circle
