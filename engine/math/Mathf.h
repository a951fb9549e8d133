#pragma once

#include <cmath>
#include <limits>

// Scalar helpers shared by the vector, rotation and colour types.
namespace tamo::engine::Mathf {

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// Smallest positive float; a guard against division by exactly zero, not a tolerance.
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();

constexpr float Clamp(float value, float min, float max) {
  return value < min ? min : (value > max ? max : value);
}

constexpr float Clamp01(float value) { return Clamp(value, 0.0f, 1.0f); }

constexpr float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

// t is clamped to 0..1.
constexpr float Lerp(float a, float b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

// Where value lies between a and b, clamped to 0..1; 0 when a == b.
constexpr float InverseLerp(float a, float b, float value) {
  return a != b ? Clamp01((value - a) / (b - a)) : 0.0f;
}

// Steps current towards target by at most maxDelta, never overshooting.
constexpr float MoveTowards(float current, float target, float maxDelta) {
  const float diff = target - current;
  if ((diff < 0 ? -diff : diff) <= maxDelta) return target;
  return current + (diff < 0 ? -maxDelta : maxDelta);
}

// True when a and b differ by no more than rounding noise relative to their size.
inline bool Approximately(float a, float b) {
  const float scale = std::fmax(std::fabs(a), std::fabs(b));
  return std::fabs(b - a) < std::fmax(1e-6f * scale, Epsilon * 8.0f);
}

// Wraps t into [0, length).
inline float Repeat(float t, float length) {
  const float r = t - std::floor(t / length) * length;
  // Rounding can land exactly on length (e.g. a tiny negative t); keep the range half-open.
  return r >= length ? 0.0f : Clamp(r, 0.0f, length);
}

// Runs 0 → length → 0 repeatedly as t grows.
inline float PingPong(float t, float length) {
  const float r = Repeat(t, length * 2.0f);
  return length - std::fabs(r - length);
}

// Shortest signed difference between two angles in degrees, in (-180, 180].
inline float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

}  // namespace tamo::engine::Mathf
