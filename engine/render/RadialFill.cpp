/*
 * Cuts a rectangle down to the share of it that a partly filled image shows. FilledPieces settles
 * empty, linear and full fills itself; for the rest SweepOf turns method, origin and direction
 * into a pivot, a start angle and a span. The angles where the sweep passes a corner become cuts,
 * and Exit finds where the ray at each cut meets the border, giving one triangle between
 * neighbouring cuts.
 */
#include "engine/render/RadialFill.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tamo::engine {

namespace {

constexpr float kTurn = 2 * Mathf::PI;

struct Sweep {
  Vector2 pivot;
  float start = 0;  // radians, 0 along +x, counter-clockwise
  float span = 0;
  float direction = 1;  // -1 sweeps clockwise
};

// Where the fill begins and which way it turns. A corner or an edge sweeps across the
// directions that point into the rectangle; the centre starts from the origin's edge.
Sweep SweepOf(Image::FillMethod method, int origin, bool clockwise, const Rect& r) {
  const float quarter = kTurn / 4;
  // An origin outside 0 to 3 is pulled to the nearest, as it indexes the four-entry tables below.
  origin = std::clamp(origin, 0, 3);
  Sweep sweep;
  sweep.direction = clockwise ? -1.0f : 1.0f;
  float lowest = 0;  // the counter-clockwise-most edge of the directions into the rectangle
  if (method == Image::FillMethod::Radial90) {
    const Vector2 corners[4] = {{r.x, r.y},
                                {r.x, r.y + r.height},
                                {r.x + r.width, r.y + r.height},
                                {r.x + r.width, r.y}};  // bottom left, top left, top right, bottom right
    const float lows[4] = {0, 3 * quarter, 2 * quarter, quarter};
    sweep.pivot = corners[origin];
    lowest = lows[origin];
    sweep.span = quarter;
  } else if (method == Image::FillMethod::Radial180) {
    const Vector2 edges[4] = {{r.x + r.width / 2, r.y},
                              {r.x, r.y + r.height / 2},
                              {r.x + r.width / 2, r.y + r.height},
                              {r.x + r.width, r.y + r.height / 2}};
    const float lows[4] = {0, 3 * quarter, 2 * quarter, quarter};  // bottom, left, top, right
    sweep.pivot = edges[origin];
    lowest = lows[origin];
    sweep.span = 2 * quarter;
  } else {
    const float starts[4] = {3 * quarter, 0, quarter, 2 * quarter};  // bottom, right, top, left
    sweep.pivot = r.Center();
    sweep.start = starts[origin];
    sweep.span = kTurn;
    return sweep;
  }
  // Here lowest is the smallest angle of the range, so a clockwise sweep starts at the far end:
  // from the bottom left corner it runs from a quarter turn down to 0, a counter-clockwise one
  // from 0 up.
  sweep.start = clockwise ? lowest + sweep.span : lowest;
  return sweep;
}

// Where a ray from inside the rectangle (or on its edge) leaves it.
Vector2 Exit(const Rect& r, Vector2 from, float angle) {
  const float dx = std::cos(angle), dy = std::sin(angle);
  float t = std::numeric_limits<float>::infinity();
  // A distance of 0 belongs to a side the pivot itself stands on, so it is passed over for the
  // side the ray runs to.
  auto consider = [&](float distance) {
    if (distance > 0) t = std::min(t, distance);
  };
  if (std::abs(dx) > 1e-6f) consider(((dx > 0 ? r.x + r.width : r.x) - from.x) / dx);
  if (std::abs(dy) > 1e-6f) consider(((dy > 0 ? r.y + r.height : r.y) - from.y) / dy);
  if (!std::isfinite(t)) return from;
  return {from.x + dx * t, from.y + dy * t};
}

}  // namespace

std::vector<std::array<Vector2, 4>> FilledPieces(Image::FillMethod method, int origin, bool clockwise,
                                                 float amount, const Rect& rect) {
  std::vector<std::array<Vector2, 4>> pieces;
  // NaN would pass through clamp unchanged, so it is made 0 first and gives no pieces.
  amount = std::clamp(std::isnan(amount) ? 0.0f : amount, 0.0f, 1.0f);
  if (amount <= 0 || rect.width <= 0 || rect.height <= 0) return pieces;
  Rect r = rect;
  if (method == Image::FillMethod::Horizontal || method == Image::FillMethod::Vertical || amount >= 1) {
    if (method == Image::FillMethod::Horizontal) {
      const float width = r.width * amount;
      // Origin 1 fills from the right: at width 200 and amount 0.25 the piece is 50 wide and x
      // moves by 150.
      if (origin == 1) r.x += r.width - width;
      r.width = width;
    } else if (method == Image::FillMethod::Vertical) {
      const float height = r.height * amount;
      if (origin == 1) r.y += r.height - height;
      r.height = height;
    }
    pieces.push_back({Vector2{r.x, r.y}, Vector2{r.x + r.width, r.y}, Vector2{r.x + r.width, r.y + r.height},
                      Vector2{r.x, r.y + r.height}});
    return pieces;
  }
  const Sweep sweep = SweepOf(method, origin, clockwise, r);
  const float swept = sweep.span * amount;
  std::vector<float> cuts{0, swept};
  const Vector2 corners[4] = {
      {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  for (Vector2 corner : corners) {
    const Vector2 d = corner - sweep.pivot;
    if (std::abs(d.x) < 1e-4f && std::abs(d.y) < 1e-4f) continue;
    // Measured from the start in the sweep's own direction and wrapped into one turn, so cuts grow
    // whichever way it turns. For a square swept counter-clockwise about its centre from the
    // bottom at amount 0.5, the bottom right corner lies at 45 degrees and the top right at 135,
    // both under 180: three triangles.
    float along = std::fmod(sweep.direction * (std::atan2(d.y, d.x) - sweep.start), kTurn);
    if (along < 0) along += kTurn;
    if (along > 0 && along < swept) cuts.push_back(along);
  }
  std::sort(cuts.begin(), cuts.end());
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    if (cuts[i + 1] - cuts[i] <= 0) continue;
    const Vector2 a = Exit(r, sweep.pivot, sweep.start + sweep.direction * cuts[i]);
    const Vector2 b = Exit(r, sweep.pivot, sweep.start + sweep.direction * cuts[i + 1]);
    pieces.push_back({sweep.pivot, a, b, b});
  }
  return pieces;
}

}  // namespace tamo::engine
