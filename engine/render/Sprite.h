#pragma once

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

// A draw layer: lower layers draw first. The world's layers come below the UI's.
namespace RenderLayer {
constexpr int Floor = 0;
constexpr int Decals = 10;
constexpr int Walls = 20;
constexpr int Characters = 30;
constexpr int Bullets = 40;
constexpr int Effects = 50;
constexpr int Ui = 1000;  // the UI's canvases take the layers from here up, in draw order
}  // namespace RenderLayer

}  // namespace tamo::engine
