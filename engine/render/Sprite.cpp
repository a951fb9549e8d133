#include "engine/render/Sprite.h"

#include <cmath>

namespace tamo::engine {

DrawQuad DrawQuad::From(const SpriteQuad& q) {
  float c = std::cos(q.rotation), s = std::sin(q.rotation);
  float hx = q.size.x / 2, hy = q.size.y / 2;
  auto corner = [&](float dx, float dy, float u, float v) {
    return QuadCorner{{q.center.x + dx * c - dy * s, q.center.y + dx * s + dy * c}, {u, v}};
  };
  // Texture rows run from the image's top, screen y runs up: the top edge takes v0.
  return {{corner(-hx, -hy, q.uv.u0, q.uv.v1), corner(hx, -hy, q.uv.u1, q.uv.v1),
           corner(hx, hy, q.uv.u1, q.uv.v0), corner(-hx, hy, q.uv.u0, q.uv.v0)},
          q.color};
}

Vector2 DrawQuad::Center() const {
  Vector2 sum;
  for (const QuadCorner& corner : corners) sum = sum + corner.position;
  return {sum.x / 4, sum.y / 4};
}

}  // namespace tamo::engine
