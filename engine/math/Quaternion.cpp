#include "engine/math/Quaternion.h"

#include <algorithm>
#include <cmath>

#include "engine/math/FloatText.h"

namespace tamo::engine {
namespace {

Quaternion Negated(Quaternion q) { return {-q.x, -q.y, -q.z, -q.w}; }

// Rotation whose columns are the images of Right, Up and Forward (an orthonormal basis).
Quaternion FromBasis(Vector3 r, Vector3 u, Vector3 f) {
  // Shepperd's method: divide by the largest of the four candidates for stability.
  const double m00 = r.x, m11 = u.y, m22 = f.z;
  const double trace = m00 + m11 + m22;
  double x, y, z, w;
  if (trace > 0) {
    const double s = std::sqrt(trace + 1.0) * 2.0;
    w = 0.25 * s;
    x = (u.z - f.y) / s;
    y = (f.x - r.z) / s;
    z = (r.y - u.x) / s;
  } else if (m00 > m11 && m00 > m22) {
    const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2.0;
    w = (u.z - f.y) / s;
    x = 0.25 * s;
    y = (u.x + r.y) / s;
    z = (f.x + r.z) / s;
  } else if (m11 > m22) {
    const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2.0;
    w = (f.x - r.z) / s;
    x = (u.x + r.y) / s;
    y = 0.25 * s;
    z = (f.y + u.z) / s;
  } else {
    const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2.0;
    w = (r.y - u.x) / s;
    x = (f.x + r.z) / s;
    y = (f.y + u.z) / s;
    z = 0.25 * s;
  }
  return Quaternion::Normalize(
      {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(w)});
}

// Wraps degrees into [0, 360).
float WrapDegrees(double degrees) {
  double r = std::fmod(degrees, 360.0);
  if (r < 0) r += 360.0;
  const auto f = static_cast<float>(r);
  return f >= 360.0f ? 0.0f : f;
}

}  // namespace

Quaternion Quaternion::Inverse(Quaternion q) {
  const float n = Dot(q, q);
  if (n <= 0) return Identity();
  return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

Quaternion Quaternion::Normalize(Quaternion q) {
  const double n = std::sqrt(static_cast<double>(q.x) * q.x + static_cast<double>(q.y) * q.y +
                             static_cast<double>(q.z) * q.z + static_cast<double>(q.w) * q.w);
  if (n < 1e-12) return Identity();
  return {static_cast<float>(q.x / n), static_cast<float>(q.y / n), static_cast<float>(q.z / n),
          static_cast<float>(q.w / n)};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  // From the rotation between the two, r = conj(a) * b, as 2 atan2(|r.xyz|, |r.w|): an acos of
  // the dot loses small angles (anything under about 0.1 degree read as 0).
  const double ax = a.x, ay = a.y, az = a.z, aw = a.w, bx = b.x, by = b.y, bz = b.z, bw = b.w;
  const double rx = aw * bx - ax * bw - ay * bz + az * by;
  const double ry = aw * by - ay * bw - az * bx + ax * bz;
  const double rz = aw * bz - az * bw - ax * by + ay * bx;
  const double rw = aw * bw + ax * bx + ay * by + az * bz;
  const double sine = std::sqrt(rx * rx + ry * ry + rz * rz);
  return static_cast<float>(2.0 * std::atan2(sine, std::fabs(rw)) * (180.0 / 3.14159265358979323846));
}

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
  const Vector3 n = axis.Normalized();
  if (n.SqrMagnitude() == 0) return Identity();
  const double half = static_cast<double>(degrees) * (3.14159265358979323846 / 360.0);
  const auto s = static_cast<float>(std::sin(half));
  return {n.x * s, n.y * s, n.z * s, static_cast<float>(std::cos(half))};
}

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) {
  return AngleAxis(yDegrees, Vector3::Up()) * AngleAxis(xDegrees, Vector3::Right()) *
         AngleAxis(zDegrees, Vector3::Forward());
}

Vector3 Quaternion::EulerAngles() const {
  const Quaternion q = Normalize(*this);
  const double qx = q.x, qy = q.y, qz = q.z, qw = q.w;
  // Entries of the rotation matrix R = Ry * Rx * Rz that the three angles can be read from.
  const double m02 = 2 * (qx * qz + qy * qw);
  const double m10 = 2 * (qx * qy + qz * qw);
  const double m11 = 1 - 2 * (qx * qx + qz * qz);
  const double m12 = 2 * (qy * qz - qx * qw);
  const double m22 = 1 - 2 * (qx * qx + qy * qy);
  const double sinX = std::clamp(-m12, -1.0, 1.0);
  // atan2 against |cos x| (m10 = cos x sin z, m11 = cos x cos z) rather than asin, which
  // loses about 0.02 degree near straight up and down.
  const double ex = std::atan2(sinX, std::hypot(m10, m11));
  double ey, ez;
  if (std::fabs(sinX) < 0.9999999) {
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Looking straight up or down: y and z turn about the same axis, so put it all in y.
    const double m00 = 1 - 2 * (qy * qy + qz * qz);
    const double m20 = 2 * (qx * qz - qy * qw);
    ey = std::atan2(-m20, m00);
    ez = 0;
  }
  const double toDeg = 180.0 / 3.14159265358979323846;
  return {WrapDegrees(ex * toDeg), WrapDegrees(ey * toDeg), WrapDegrees(ez * toDeg)};
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  const Vector3 a = from.Normalized();
  const Vector3 b = to.Normalized();
  if (a.SqrMagnitude() == 0 || b.SqrMagnitude() == 0) return Identity();
  const float d = Vector3::Dot(a, b);
  if (d < -1.0f + 1e-6f) {
    // Opposite directions: any axis at right angles to a will do.
    Vector3 axis = Vector3::Cross(Vector3::Right(), a);
    if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
    return AngleAxis(180.0f, axis);
  }
  const Vector3 c = Vector3::Cross(a, b);
  return Normalize({c.x, c.y, c.z, 1.0f + d});
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  const Vector3 f = forward.Normalized();
  if (f.SqrMagnitude() == 0) return Identity();
  const Vector3 side = Vector3::Cross(up.Normalized(), f);
  if (side.SqrMagnitude() < 1e-12f) return FromToRotation(Vector3::Forward(), f);
  const Vector3 r = side.Normalized();
  const Vector3 u = Vector3::Cross(f, r);
  return FromBasis(r, u, f);
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float d = Dot(a, b);
  if (d < 0) {
    b = Negated(b);
    d = -d;
  }
  double wa, wb;
  if (d > 0.9995f) {
    // Nearly the same rotation: the sine below vanishes, a straight blend is exact enough.
    wa = 1.0 - t;
    wb = t;
  } else {
    const double theta = std::acos(static_cast<double>(d));
    const double s = std::sin(theta);
    wa = std::sin((1.0 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  return Normalize({static_cast<float>(wa * a.x + wb * b.x), static_cast<float>(wa * a.y + wb * b.y),
                    static_cast<float>(wa * a.z + wb * b.z), static_cast<float>(wa * a.w + wb * b.w)});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  if (Dot(a, b) < 0) b = Negated(b);
  const float s = 1.0f - t;
  return Normalize({s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z, s * a.w + t * b.w});
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle == 0) return to;
  return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

std::string Quaternion::ToString() const { return FloatTuple({x, y, z, w}); }

}  // namespace tamo::engine
