#pragma once

#include <string>

#include "engine/math/Vector3.h"

namespace tamo::engine {

// A rotation as a unit quaternion. Left-handed: a positive angle about Up turns Forward
// towards Right. Euler angles apply Z, then X, then Y (q = qy * qx * qz).
struct Quaternion {
  float x = 0;
  float y = 0;
  float z = 0;
  float w = 1;

  static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }

  static constexpr float Dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // The reverse rotation; for a non-unit quaternion the true inverse (conjugate over norm²).
  static Quaternion Inverse(Quaternion q);
  // Unit length; a (near) zero quaternion becomes the identity.
  static Quaternion Normalize(Quaternion q);
  // Angle in degrees needed to turn a into b, 0..180.
  static float Angle(Quaternion a, Quaternion b);

  static Quaternion AngleAxis(float degrees, Vector3 axis);
  static Quaternion Euler(float xDegrees, float yDegrees, float zDegrees);
  static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }
  // Euler angles in degrees, each in [0, 360); Euler(EulerAngles()) gives back the rotation.
  Vector3 EulerAngles() const;

  // Shortest rotation turning direction from into direction to.
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  // Rotation whose forward is forward and whose up is as close to up as it can be.
  // A zero forward gives the identity; an up parallel to forward turns Forward onto it
  // by the shortest arc.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());

  // Spherical interpolation along the shorter arc; t clamped to 0..1.
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  // Normalised linear interpolation along the shorter arc; t clamped to 0..1.
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  // Turns from towards to by at most maxDegrees, never overshooting.
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegrees);

  // "(x, y, z, w)", each number in the shortest text that reads back exactly.
  std::string ToString() const;
};

// Composition: (a * b) applies b first, then a.
constexpr Quaternion operator*(Quaternion a, Quaternion b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Rotates v by q (q is expected to be of unit length).
constexpr Vector3 operator*(Quaternion q, Vector3 v) {
  const Vector3 u{q.x, q.y, q.z};
  const Vector3 t = 2.0f * Vector3::Cross(u, v);
  return v + q.w * t + Vector3::Cross(u, t);
}

// Same rotation: q and -q are the same rotation, so the sign of the dot does not matter.
constexpr bool operator==(Quaternion a, Quaternion b) {
  const float d = Quaternion::Dot(a, b);
  return (d < 0 ? -d : d) > 1.0f - 1e-6f;
}
constexpr bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }

}  // namespace tamo::engine
