/*
 * Builds the text form of both vector types through FloatTuple and does the Vector3 stepping,
 * angle and projection work.
 */
#include <algorithm>

#include "engine/math/FloatText.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace tamo::engine {

std::string Vector2::ToString() const { return FloatTuple({x, y}); }

std::string Vector3::ToString() const { return FloatTuple({x, y, z}); }

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
  const Vector3 diff = target - current;
  const float sqr = diff.SqrMagnitude();
  // The zero test keeps coincident points out of the division below. A negative maxDelta fails the
  // second test, so the step then leads away from target.
  if (sqr == 0 || (maxDelta >= 0 && sqr <= maxDelta * maxDelta)) return target;
  return current + diff / diff.Magnitude() * maxDelta;
}

float Vector3::Angle(Vector3 a, Vector3 b) {
  // All in double: float squares overflow for large vectors and vanish for tiny ones.
  const double ax = a.x, ay = a.y, az = a.z, bx = b.x, by = b.y, bz = b.z;
  const double denom = std::sqrt((ax * ax + ay * ay + az * az) * (bx * bx + by * by + bz * bz));
  if (!(denom > 0)) return 0;
  const double cosine = std::clamp((ax * bx + ay * by + az * bz) / denom, -1.0, 1.0);
  return static_cast<float>(std::acos(cosine) * (180.0 / 3.14159265358979323846));
}

Vector3 Vector3::ProjectOnPlane(Vector3 v, Vector3 normal) {
  const float sqr = normal.SqrMagnitude();
  if (sqr < Mathf::Epsilon) return v;
  // Dividing by the squared length lets normal have any length: v (1, 2, 3) with normal (0, 2, 0)
  // gives 4 / 4 = 1, hence (1, 0, 3).
  return v - normal * (Dot(v, normal) / sqr);
}

}  // namespace tamo::engine
