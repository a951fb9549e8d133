/*
 * Draws shapes into square cells of an RGBA image. A shape is a function giving the signed
 * distance from a point to its edge; ForCell calls it for each pixel, Coverage turns the distance
 * into an opacity and Over blends the colour in. Later calls draw over earlier ones, so their
 * order decides what shows.
 */
#include "tools/artgen/Shapes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tamo::artgen {

namespace {

// Fades across one pixel centred on the edge: full at -0.5, half at 0, nothing from 0.5 outwards.
float Coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

std::uint8_t Blend(std::uint8_t under, std::uint8_t over, float t) {
  return static_cast<std::uint8_t>(
      std::lround(static_cast<float>(under) + (static_cast<float>(over) - static_cast<float>(under)) * t));
}

// Lays a colour over a pixel with straight alpha.
void Over(engine::PixelImage& image, int x, int y, Rgb colour, float alpha) {
  if (alpha <= 0) return;
  std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                 static_cast<std::size_t>(x)) *
                                4];
  float under = static_cast<float>(p[3]) / 255.0f;
  float out = alpha + under * (1 - alpha);
  // The new colour's share of the result. Half over half gives out 0.75 and t 0.67; over an empty
  // pixel t is 1, so its black does not darken the colour.
  float t = out > 0 ? alpha / out : 0;
  p[0] = Blend(p[0], colour.r, t);
  p[1] = Blend(p[1], colour.g, t);
  p[2] = Blend(p[2], colour.b, t);
  p[3] = static_cast<std::uint8_t>(std::lround(out * 255.0f));
}

template <typename Each>
void ForCell(int size, Each each) {
  // Samples pixel centres: in a 64-pixel cell, x runs from -31.5 to 31.5.
  float half = static_cast<float>(size) / 2;
  for (int py = 0; py < size; ++py)
    for (int px = 0; px < size; ++px)
      // y up from the centre, as shapes are described.
      each(px, py, static_cast<float>(px) + 0.5f - half, half - static_cast<float>(py) - 0.5f);
}

}  // namespace

float Circle(float x, float y, float radius) { return std::hypot(x, y) - radius; }

float Box(float x, float y, float halfWidth, float halfHeight) {
  float dx = std::abs(x) - halfWidth, dy = std::abs(y) - halfHeight;
  // The first term is the distance from outside, rounding the corners; the second is the negative
  // depth inside.
  return std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f);
}

float Polygon(float x, float y, int sides, float radius) {
  constexpr float pi = std::numbers::pi_v<float>;
  float sector = 2 * pi / static_cast<float>(sides);
  float angle = std::atan2(x, y);  // from straight up
  float local = std::remainder(angle, sector);
  float r = std::hypot(x, y);
  float apothem = radius * std::cos(sector / 2);
  return r * std::cos(local) - apothem;
}

float Star(float x, float y, int points, float inner, float outer) {
  constexpr float pi = std::numbers::pi_v<float>;
  float sector = 2 * pi / static_cast<float>(points);
  float angle = std::atan2(x, y);
  float t = std::abs(std::remainder(angle, sector)) / (sector / 2);  // 0 at a tip, 1 between
  float edge = outer + (inner - outer) * t;
  // Measured along the ray from the centre, not square to the edge.
  return std::hypot(x, y) - edge;
}

void Paint(engine::PixelImage& image, int x0, int y0, int size, const Distance& shape, Rgb fill,
           float outline, float fillAlpha) {
  ForCell(size, [&](int px, int py, float x, float y) {
    float d = shape(x, y);
    Over(image, x0 + px, y0 + py, Palette::Outline, Coverage(d - outline));
    Over(image, x0 + px, y0 + py, fill, Coverage(d) * fillAlpha);
  });
}

void Mark(engine::PixelImage& image, int x0, int y0, int size, const Distance& mark, Rgb colour,
          float alpha) {
  ForCell(size, [&](int px, int py, float x, float y) {
    // Nothing limits the mark to what is already painted, so it can also draw on an empty cell.
    Over(image, x0 + px, y0 + py, colour, Coverage(mark(x, y)) * alpha);
  });
}

}  // namespace tamo::artgen
