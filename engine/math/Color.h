#pragma once

#include <string>
#include <string_view>

#include "engine/math/Mathf.h"

namespace tamo::engine {

// An RGBA colour with channels nominally in 0..1.
struct Color {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 1;

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Red() { return {1, 0, 0, 1}; }
  static constexpr Color Green() { return {0, 1, 0, 1}; }
  static constexpr Color Blue() { return {0, 0, 1, 1}; }
  static constexpr Color Yellow() { return {1, 1, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }

  // Channel-wise blend, t clamped to 0..1.
  static constexpr Color Lerp(Color x, Color y, float t) {
    t = Mathf::Clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }

  // Parses "#RRGGBB" (opaque) or "#RRGGBBAA", hex digits in either case. Anything else
  // sets *ok to false and gives the default colour (opaque black).
  static Color FromHex(std::string_view text, bool* ok = nullptr);
  // "#RRGGBBAA" in upper case, each channel clamped to 0..1 and rounded to 8 bits (NaN as 0).
  std::string ToHex() const;
  // "(r, g, b, a)", each number in the shortest text that reads back exactly.
  std::string ToString() const;
};

// Equal when the channels, taken as a 4-vector, are closer than 0.00001.
constexpr bool operator==(Color x, Color y) {
  const float dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b, da = x.a - y.a;
  return dr * dr + dg * dg + db * db + da * da < 1e-10f;
}
constexpr bool operator!=(Color x, Color y) { return !(x == y); }

}  // namespace tamo::engine
