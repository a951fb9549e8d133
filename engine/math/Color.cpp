/*
 * Converts colours to and from text. The hex form goes through 8-bit channels, so a round trip
 * keeps an in-range channel only to the nearest 1/255, while ToString writes the floats unrounded.
 */
#include "engine/math/Color.h"

#include <cmath>

#include "engine/math/FloatText.h"

namespace tamo::engine {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int ToByte(float channel) {
  // NaN passes through Clamp01; it must not become an index outside the digit table.
  if (std::isnan(channel)) return 0;
  // 0.5 scales to 127.5, which lround takes away from zero to 128, written as "80".
  return static_cast<int>(std::lround(Mathf::Clamp01(channel) * 255.0f));
}

}  // namespace

Color Color::FromHex(std::string_view text, bool* ok) {
  // Cleared up front so that each early return reports failure.
  if (ok) *ok = false;
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return {};
  float channels[4] = {0, 0, 0, 1};
  // Seven characters give i = 0, 2, 4 for r, g, b; nine add i = 6, which replaces the default
  // alpha of 1.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const int hi = HexDigit(text[i + 1]);
    const int lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return {};
    channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  if (ok) *ok = true;
  return {channels[0], channels[1], channels[2], channels[3]};
}

std::string Color::ToHex() const {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out = "#";
  for (const float c : {r, g, b, a}) {
    const int v = ToByte(c);
    out += digits[v >> 4];
    out += digits[v & 15];
  }
  return out;
}

std::string Color::ToString() const { return FloatTuple({r, g, b, a}); }

}  // namespace tamo::engine
