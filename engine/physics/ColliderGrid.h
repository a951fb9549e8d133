#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/math/Vector2.h"

namespace tamo::engine {

class PhysicsWorld;

// The bounds of a world's colliders binned in a hashed uniform grid: the broad phase of a
// pass that asks thousands of small questions of a world that stands still meanwhile (the
// projectile path). Rebuilt in one sweep over the colliders, it answers a small box in a
// few dozen instructions where Box2D's tree walks a hundred nodes. It is a snapshot: a
// collider added, moved, switched off or destroyed after Rebuild is not seen as it is now.
class ColliderGrid {
 public:
  // Bins every switched-on collider of the world where it stands now.
  void Rebuild(const PhysicsWorld& world);

  // Calls visit(colliderIndex) once for each binned collider whose bounds overlap the box.
  template <typename Visit>
  void Query(Vector2 lower, Vector2 upper, Visit&& visit) const;

 private:
  struct Bounds {
    Vector2 lower;
    Vector2 upper;
    std::uint32_t collider = 0;  // the world's collider slot index
  };
  struct CellRange {
    int x0, y0, x1, y1;
    std::int64_t Count() const { return std::int64_t{x1 - x0 + 1} * (y1 - y0 + 1); }
  };

  static constexpr float kCell = 2;              // units; about a wall's or an enemy's size
  static constexpr std::int64_t kMaxCells = 64;  // a larger box is checked on every query

  static CellRange Cells(Vector2 lower, Vector2 upper);
  std::uint32_t Bucket(int x, int y) const {
    const auto h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
    return h & _mask;
  }

  std::vector<Bounds> _bounds;
  std::vector<std::uint32_t> _bucketStart;  // entries of bucket b: [_bucketStart[b], _bucketStart[b + 1])
  std::vector<std::uint32_t> _entries;      // indices into _bounds
  std::vector<std::uint32_t> _large;        // indices into _bounds of those binned nowhere
  std::uint32_t _mask = 0;
  // Which query last visited each bounds, so a collider over several cells is seen once.
  mutable std::vector<std::uint32_t> _seen;
  mutable std::uint32_t _query = 0;
};

template <typename Visit>
void ColliderGrid::Query(Vector2 lower, Vector2 upper, Visit&& visit) const {
  if (_bounds.empty()) return;
  if (++_query == 0) {  // the stamps wrapped: start them over
    std::fill(_seen.begin(), _seen.end(), 0);
    _query = 1;
  }
  const auto check = [&](std::uint32_t i) {
    const Bounds& b = _bounds[i];
    if (_seen[i] == _query) return;
    _seen[i] = _query;
    if (b.lower.x <= upper.x && lower.x <= b.upper.x && b.lower.y <= upper.y && lower.y <= b.upper.y)
      visit(b.collider);
  };
  for (std::uint32_t i : _large) check(i);
  const CellRange cells = Cells(lower, upper);
  if (cells.Count() > kMaxCells) {  // a large question: every collider is as quick to ask
    for (std::uint32_t i = 0; i < _bounds.size(); ++i) check(i);
    return;
  }
  for (int y = cells.y0; y <= cells.y1; ++y)
    for (int x = cells.x0; x <= cells.x1; ++x) {
      const std::uint32_t bucket = Bucket(x, y);
      for (std::uint32_t e = _bucketStart[bucket]; e < _bucketStart[bucket + 1]; ++e) check(_entries[e]);
    }
}

}  // namespace tamo::engine
