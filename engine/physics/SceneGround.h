#pragma once

#include <cmath>

#include "engine/math/Math.h"
#include "engine/scene/Transform.h"

// Conversions between scene placement and the physics world's ground plane, shared by the
// physics scene's files.
namespace tamo::engine::scene_ground {

// The heading of a transform seen from above, degrees clockwise from +z (the world yaw).
inline float YawOf(const Transform& transform) {
  const Vector3 forward = transform.Forward();
  return std::atan2(forward.x, forward.z) * Mathf::Rad2Deg;
}
// Body angles turn counter-clockwise from +x towards +z, the other way round from yaw.
inline float AngleOfYaw(float yawDegrees) { return -yawDegrees * Mathf::Deg2Rad; }
inline float YawOfAngle(float angle) { return -angle * Mathf::Rad2Deg; }

inline Vector2 Rotate(Vector2 v, float angle) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// The smallest turn from a to b, degrees in -180..180.
inline float YawDelta(float a, float b) {
  float d = std::fmod(b - a, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

constexpr float kSamePlace = 1e-5f;   // units: closer counts as not moved
constexpr float kSameYaw = 1e-3f;     // degrees
// Box2D moves a body at most 2 units a step; a longer move in one frame is a teleport.
constexpr float kMaxTravelPerStep = 1.9f;

}  // namespace tamo::engine::scene_ground
