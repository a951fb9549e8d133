#pragma once

#include <cmath>
#include <string>

#include "engine/math/Mathf.h"

namespace tamo::engine {

// A 2-D vector; on the ground plane x is world x and y is world z (see Ground.h).
struct Vector2 {
  float x = 0;
  float y = 0;

  static constexpr Vector2 Zero() { return {0, 0}; }
  static constexpr Vector2 One() { return {1, 1}; }

  constexpr float SqrMagnitude() const { return x * x + y * y; }
  // Computed in double so very small or very large vectors neither underflow nor overflow.
  float Magnitude() const {
    const double dx = x, dy = y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
  }
  // Unit vector in the same direction; the zero vector stays zero.
  // Divided in double: a float magnitude past the float range would turn a huge vector into zero.
  Vector2 Normalized() const {
    const double dx = x, dy = y;
    const double m = std::sqrt(dx * dx + dy * dy);
    return m > 0 ? Vector2{static_cast<float>(dx / m), static_cast<float>(dy / m)} : Zero();
  }

  static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  static float Distance(Vector2 a, Vector2 b) { return Vector2{a.x - b.x, a.y - b.y}.Magnitude(); }
  static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
  static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }

  // "(x, y)", each number in the shortest text that reads back exactly.
  std::string ToString() const;

  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2& operator+=(Vector2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr Vector2& operator-=(Vector2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr Vector2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  constexpr Vector2& operator/=(float s) {
    x /= s;
    y /= s;
    return *this;
  }
};

constexpr Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator*(Vector2 v, float s) { return {v.x * s, v.y * s}; }
constexpr Vector2 operator*(float s, Vector2 v) { return {v.x * s, v.y * s}; }
constexpr Vector2 operator/(Vector2 v, float s) { return {v.x / s, v.y / s}; }

// Equal when closer than 0.00001: positions that went through float arithmetic compare sanely.
constexpr bool operator==(Vector2 a, Vector2 b) { return (a - b).SqrMagnitude() < 1e-10f; }
constexpr bool operator!=(Vector2 a, Vector2 b) { return !(a == b); }

}  // namespace tamo::engine
