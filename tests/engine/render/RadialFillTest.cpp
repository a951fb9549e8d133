/*
 * Tests the shapes that a partly filled image is cut into. FilledPieces returns four-cornered
 * pieces, and two helpers measure them: one sums their area, the other asks whether a point lies
 * in them. Area alone cannot tell a clockwise sweep from its mirror image, so the sweep cases
 * check both.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/RadialFill.h"

namespace tamo::engine {
namespace {

using Method = Image::FillMethod;

// The absolute value is taken per piece, so winding does not matter. Pieces that overlap count
// twice, which makes the sum too large and fails the test.
float Area(const std::vector<std::array<Vector2, 4>>& pieces) {
  float area = 0;
  for (const auto& p : pieces) {
    float twice = 0;  // the shoelace formula over the four corners
    for (std::size_t i = 0; i < 4; ++i) twice += p[i].x * p[(i + 1) % 4].y - p[(i + 1) % 4].x * p[i].y;
    area += std::abs(twice) / 2;
  }
  return area;
}

// The sign of each cross product tells on which side of an edge p lies. Equal signs for all three
// edges mean inside, for either winding, and a point on an edge counts as inside.
bool InTriangle(Vector2 a, Vector2 b, Vector2 c, Vector2 p) {
  auto side = [](Vector2 u, Vector2 v, Vector2 w) {
    return (v.x - u.x) * (w.y - u.y) - (v.y - u.y) * (w.x - u.x);
  };
  // A piece with a repeated corner yields a flat triangle, whose three signs could agree for
  // points along its line.
  if (std::abs(side(a, b, c)) < 1e-3f) return false;  // no area
  float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
  return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
}

// Each piece draws as the triangles (0, 1, 2) and (0, 2, 3).
bool Covers(const std::vector<std::array<Vector2, 4>>& pieces, Vector2 point) {
  for (const auto& p : pieces)
    if (InTriangle(p[0], p[1], p[2], point) || InTriangle(p[0], p[2], p[3], point)) return true;
  return false;
}

// A 100-pixel square at (100, 100): an eighth of its area per 45 degrees swept about its
// centre, so the areas say the sweep is exact, and a point on each side says its direction.
TEST(RadialFill, SweepsCoverTheirShareOfTheAngleFromTheirOrigin) {
  const Rect square{100, 100, 100, 100};
  struct Case {
    const char* name;
    Method method;
    int origin;
    bool clockwise;
    float amount;
    // Equal to the amount in these cases because the radial sweeps end at a corner or the middle
    // of a side. Elsewhere the two differ: 30 degrees from the bottom covers about 722 of the
    // 10000 pixels, not 833.
    float area;  // share of the square
    Vector2 inside, outside;
  };
  const Case cases[] = {
      {"a quarter clockwise from the bottom",
       Method::Radial360,
       0,
       true,
       0.25f,
       0.25f,
       {120, 110},
       {180, 110}},
      {"a quarter the other way", Method::Radial360, 0, false, 0.25f, 0.25f, {180, 110}, {120, 110}},
      {"three eighths from the top", Method::Radial360, 2, true, 0.375f, 0.375f, {190, 130}, {110, 170}},
      {"most of the clock", Method::Radial360, 1, true, 0.875f, 0.875f, {110, 110}, {190, 160}},
      {"half about the bottom edge", Method::Radial180, 0, false, 0.5f, 0.5f, {190, 190}, {110, 190}},
      {"a corner's half from the bottom left", Method::Radial90, 0, true, 0.5f, 0.5f, {110, 190}, {190, 110}},
      {"the corner the other way", Method::Radial90, 0, false, 0.5f, 0.5f, {190, 110}, {110, 190}},
      {"from the top right", Method::Radial90, 2, true, 0.5f, 0.5f, {190, 110}, {110, 190}},
      {"a linear fill from the right", Method::Horizontal, 1, true, 0.3f, 0.3f, {190, 150}, {110, 150}},
  };
  for (const Case& c : cases) {
    auto pieces = FilledPieces(c.method, c.origin, c.clockwise, c.amount, square);
    EXPECT_NEAR(Area(pieces), c.area * 10000, 1.0f) << c.name;
    EXPECT_TRUE(Covers(pieces, c.inside)) << c.name;
    EXPECT_FALSE(Covers(pieces, c.outside)) << c.name;
  }
}

TEST(RadialFill, NothingAndEverythingAreTheWholeOrNoRectangle) {
  const Rect rect{0, 0, 40, 20};
  EXPECT_TRUE(FilledPieces(Method::Radial360, 0, true, 0, rect).empty());
  // NaN must count as nothing filled.
  EXPECT_TRUE(FilledPieces(Method::Radial360, 0, true, std::nanf(""), rect).empty());
  EXPECT_TRUE(FilledPieces(Method::Radial90, 0, true, 0.5f, {0, 0, 0, 20}).empty())
      << "a rectangle of no width";
  // A full amount gives the one whole rectangle, 40 * 20 = 800, whatever the origin and direction.
  auto whole = FilledPieces(Method::Radial180, 3, false, 1, rect);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_NEAR(Area(whole), 800, 0.01f);
  // Any line through the centre halves a rectangle, so 400 holds whichever side the sweep starts
  // from.
  EXPECT_NEAR(Area(FilledPieces(Method::Radial360, 9, true, 0.5f, rect)), 400, 0.5f)
      << "an origin out of range";
}

}  // namespace
}  // namespace tamo::engine
