/*
 * Builds a hashed grid over the bounding boxes of a physics world's enabled colliders. Rebuild
 * starts from scratch: it copies the boxes, sets aside those too far out or too big, and packs the
 * rest into one array grouped by bucket.
 */
#include "engine/physics/ColliderGrid.h"

#include <algorithm>

#include "engine/physics/PhysicsCallbacks.h"
#include "engine/physics/PhysicsWorld.h"

namespace tamo::engine {

namespace {
// Cell coordinates stay well inside int; anything farther out is binned as large.
constexpr float kFarthest = 1e8f;
}  // namespace

ColliderGrid::CellRange ColliderGrid::Cells(Vector2 lower, Vector2 upper) {
  const auto cell = [](float v) {
    // Clamping keeps the cast within int. floor matters below zero: -0.5 cells gives cell -1,
    // where a plain cast would give 0 and make that cell double width.
    return static_cast<int>(std::floor(std::clamp(v, -kFarthest, kFarthest) / kCell));
  };
  return {cell(lower.x), cell(lower.y), cell(upper.x), cell(upper.y)};
}

void ColliderGrid::Rebuild(const PhysicsWorld& world) {
  _bounds.clear();
  _large.clear();
  for (std::uint32_t i = 0; i < world._colliders.Capacity(); ++i) {
    const PhysicsWorld::ColliderRecord* record = world._colliders.AtIndex(i);
    if (!record || !record->enabled) continue;
    const b2AABB& box = record->fixture->GetAABB(0);
    _bounds.push_back({{box.lowerBound.x, box.lowerBound.y}, {box.upperBound.x, box.upperBound.y}, i});
  }
  _seen.assign(_bounds.size(), 0);
  _query = 0;

  // Two passes over the cells each collider covers: count per bucket, then fill.
  std::size_t binned = 0;
  std::vector<bool> large(_bounds.size(), false);
  for (std::size_t i = 0; i < _bounds.size(); ++i) {
    const Bounds& b = _bounds[i];
    const CellRange cells = Cells(b.lower, b.upper);
    // Clamping would squeeze such a box onto the border cells, so it is kept out of the grid.
    const bool far = std::max({std::abs(b.lower.x), std::abs(b.lower.y), std::abs(b.upper.x),
                               std::abs(b.upper.y)}) >= kFarthest;
    if (far || cells.Count() > kMaxCells) {
      large[i] = true;
      _large.push_back(static_cast<std::uint32_t>(i));
    } else {
      binned += static_cast<std::size_t>(cells.Count());
    }
  }
  // A power of two lets _mask select a bucket. For 100 binned entries the count doubles from 64 to
  // 256, the first value not below 200.
  std::uint32_t buckets = 64;
  while (buckets < 2 * binned) buckets *= 2;
  _mask = buckets - 1;
  _bucketStart.assign(buckets + 1, 0);
  const auto forEachCell = [&](auto&& f) {
    for (std::size_t i = 0; i < _bounds.size(); ++i) {
      if (large[i]) continue;
      const CellRange cells = Cells(_bounds[i].lower, _bounds[i].upper);
      for (int y = cells.y0; y <= cells.y1; ++y)
        for (int x = cells.x0; x <= cells.x1; ++x) f(Bucket(x, y), static_cast<std::uint32_t>(i));
    }
  };
  // Counts go one slot up so the running sum yields start offsets: counts 2, 0, 3 become 0, 2, 2,
  // 5, and bucket 2 owns entries 2 to 4.
  forEachCell([&](std::uint32_t bucket, std::uint32_t) { ++_bucketStart[bucket + 1]; });
  for (std::uint32_t b = 0; b < buckets; ++b) _bucketStart[b + 1] += _bucketStart[b];
  _entries.resize(binned);
  // A separate copy serves as write cursors, leaving _bucketStart intact.
  std::vector<std::uint32_t> fill(_bucketStart.begin(), _bucketStart.end() - 1);
  forEachCell([&](std::uint32_t bucket, std::uint32_t i) { _entries[fill[bucket]++] = i; });
}

}  // namespace tamo::engine
