#pragma once

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

// The ground plane is world x and z; physics and navigation work in it as 2-D x and y.
namespace tamo::engine {

constexpr Vector2 ToGround(Vector3 v) { return {v.x, v.z}; }
constexpr Vector3 FromGround(Vector2 g, float y = 0) { return {g.x, y, g.y}; }

}  // namespace tamo::engine
