#pragma once

#include <array>
#include <cstdint>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace tamo::engine {

// Which texture a sprite comes from; handed out by the back end that holds the textures.
using AtlasId = std::uint32_t;

// A region of an atlas in texture coordinates (0..1, v down from the image's top row).
struct UvRect {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// One textured quad in screen pixels (origin bottom left, y up): centred on `center`,
// `size` wide and high before it turns by `rotation` radians counter-clockwise.
struct SpriteQuad {
  Vector2 center;
  Vector2 size;
  float rotation = 0;
  UvRect uv;
  Color color = Color::White();
};

// A corner of what a frame draws: where it lands on the screen and what it samples.
struct QuadCorner {
  Vector2 position;
  Vector2 uv;
};

// What a frame holds: four corners in order round the quad (bottom left, bottom right, top
// right, top left for an upright sprite), so a view in perspective or a slice of a radial
// fill (two corners the same) draws as well as a plain rectangle.
struct DrawQuad {
  std::array<QuadCorner, 4> corners;
  Color color = Color::White();

  static DrawQuad From(const SpriteQuad& quad);
  Vector2 Center() const;
};

// A draw layer: lower layers draw first. The world's layers come below the UI's.
namespace RenderLayer {
constexpr int Floor = 0;
constexpr int Decals = 10;
constexpr int Walls = 20;
constexpr int Characters = 30;
constexpr int Bullets = 40;
constexpr int Effects = 50;
constexpr int WorldUi = 100;  // canvases in the world, over everything else in it
constexpr int Ui = 1000;      // the UI's canvases take the layers from here up, in draw order
}  // namespace RenderLayer

}  // namespace tamo::engine
