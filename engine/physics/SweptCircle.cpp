#include "engine/physics/SweptCircle.h"

#include <algorithm>
#include <cmath>

namespace tamo::engine::swept_circle {

namespace {

using V = Vector2;

// First time in [0, 1] at which from + translation * t comes within `reach` of center,
// for a start outside that reach.
std::optional<float> RayEntersDisc(V from, V translation, V center, float reach) {
  const V m = from - center;
  const float a = V::Dot(translation, translation);
  const float b = V::Dot(m, translation);
  const float c = V::Dot(m, m) - reach * reach;
  if (a <= 0 || b >= 0) return std::nullopt;  // not moving, or moving away
  const float disc = b * b - a * c;
  if (disc < 0) return std::nullopt;
  const float t = (-b - std::sqrt(disc)) / a;
  if (t > 1) return std::nullopt;
  return std::max(t, 0.0f);
}

// The point of segment a-b nearest p.
V NearestOnSegment(V p, V a, V b) {
  const V edge = b - a;
  const float length2 = V::Dot(edge, edge);
  const float t = length2 > 0 ? std::clamp(V::Dot(p - a, edge) / length2, 0.0f, 1.0f) : 0.0f;
  return a + edge * t;
}

// The nearest outline point of a polygon and the outward direction there; for a point
// inside, the face it is least deep behind.
struct Nearest {
  V point;
  V normal;
  float distance = 0;  // negative inside: minus the depth
};

Nearest NearestOnPolygon(V p, std::span<const V> vertices, std::span<const V> normals) {
  const std::size_t n = vertices.size();
  std::size_t face = 0;
  float separation = -1e30f;
  for (std::size_t i = 0; i < n; ++i) {
    const float s = V::Dot(normals[i], p - vertices[i]);
    if (s > separation) {
      separation = s;
      face = i;
    }
  }
  if (separation <= 0) return {p - normals[face] * separation, normals[face], separation};
  Nearest best{p, normals[face], 1e30f};
  for (std::size_t i = 0; i < n; ++i) {
    const V q = NearestOnSegment(p, vertices[i], vertices[(i + 1) % n]);
    const float d = V::Distance(p, q);
    if (d < best.distance) best = {q, d > 0 ? (p - q) / d : normals[i], d};
  }
  return best;
}

}  // namespace

std::optional<Hit> SweepAgainstCircle(V from, V translation, float radius, V center, float otherRadius) {
  const float reach = radius + otherRadius;
  const V m = from - center;
  const float distance = m.Magnitude();
  if (distance <= reach + kSlop) {
    const V normal = distance > 0 ? m / distance : -translation.Normalized();
    const V point = center + normal * otherRadius;
    if (distance < reach - kSlop) return Hit{0, true, point, normal};
    if (V::Dot(translation, normal) < 0) return Hit{0, false, point, normal};
    return std::nullopt;
  }
  const std::optional<float> t = RayEntersDisc(from, translation, center, reach);
  if (!t) return std::nullopt;
  const V normal = (from + translation * *t - center).Normalized();
  return Hit{*t, false, center + normal * otherRadius, normal};
}

std::optional<Hit> SweepAgainstPolygon(V from, V translation, float radius, std::span<const V> vertices,
                                       std::span<const V> normals) {
  const Nearest start = NearestOnPolygon(from, vertices, normals);
  if (start.distance <= radius + kSlop) {
    if (start.distance < radius - kSlop) return Hit{0, true, start.point, start.normal};
    if (V::Dot(translation, start.normal) < 0) return Hit{0, false, start.point, start.normal};
    return std::nullopt;
  }
  // Starting outside the polygon widened by radius: the first entry is through one of the
  // edges pushed out by radius, or one of the discs round the corners.
  std::optional<Hit> first;
  const std::size_t n = vertices.size();
  for (std::size_t i = 0; i < n; ++i) {
    const V a = vertices[i];
    const V b = vertices[(i + 1) % n];
    const V normal = normals[i];
    const float approach = V::Dot(normal, translation);
    if (approach < 0) {
      const float t = (radius - V::Dot(normal, from - a)) / approach;
      if (t >= 0 && t <= 1 && (!first || t < first->fraction)) {
        const V touch = from + translation * t - normal * radius;
        const V edge = b - a;
        const float along = V::Dot(touch - a, edge);
        if (along >= 0 && along <= V::Dot(edge, edge)) first = Hit{t, false, touch, normal};
      }
    }
    if (const std::optional<float> t = RayEntersDisc(from, translation, a, radius);
        t && (!first || *t < first->fraction)) {
      first = Hit{*t, false, a, (from + translation * *t - a).Normalized()};
    }
  }
  return first;
}

float DistanceToCircle(V point, V center, float radius) {
  return std::max(0.0f, V::Distance(point, center) - radius);
}

float DistanceToPolygon(V point, std::span<const V> vertices, std::span<const V> normals) {
  return std::max(0.0f, NearestOnPolygon(point, vertices, normals).distance);
}

}  // namespace tamo::engine::swept_circle
