#pragma once

#include <array>

#include "engine/math/Vector3.h"

// Detour speaks float[3] in the same left-handed, y-up frame as ours: no axis swaps.
namespace tamo::engine::nav {

using Float3 = std::array<float, 3>;

inline Float3 Arr(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 ToVector(const float* p) { return {p[0], p[1], p[2]}; }

inline float DistanceXZ(Vector3 a, Vector3 b) { return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }

}  // namespace tamo::engine::nav
