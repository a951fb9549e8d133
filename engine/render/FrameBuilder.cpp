/*
 * Sorts a frame's quads into buckets by layer and atlas, then joins the buckets into one array
 * with a batch for each. Begin must come before a frame's first Add, and Finish reads the buckets
 * without emptying them.
 */
#include "engine/render/FrameBuilder.h"

#include <algorithm>
#include <numeric>

namespace tamo::engine {

void FrameBuilder::Begin(int width, int height, Color clear) {
  // A window resized to nothing still has a pixel to draw into.
  _width = std::max(width, 1);
  _height = std::max(height, 1);
  _clear = clear;
  // Clearing the quads keeps their capacity, so later frames of a similar size allocate little.
  for (std::size_t i = 0; i < _used; ++i) _buckets[i].quads.clear();
  _used = 0;
  _last = 0;
}

// The reference holds only until the next call, because a new bucket can move the whole vector.
FrameBuilder::Bucket& FrameBuilder::BucketFor(int layer, AtlasId atlas) {
  if (_last < _used && _buckets[_last].layer == layer && _buckets[_last].atlas == atlas)
    return _buckets[_last];
  for (std::size_t i = 0; i < _used; ++i) {
    if (_buckets[i].layer == layer && _buckets[i].atlas == atlas) {
      _last = i;
      return _buckets[i];
    }
  }
  if (_used == _buckets.size()) _buckets.emplace_back();
  Bucket& bucket = _buckets[_used];
  bucket.layer = layer;
  bucket.atlas = atlas;
  bucket.quads.clear();
  _last = _used++;
  return bucket;
}

void FrameBuilder::Add(int layer, AtlasId atlas, const SpriteQuad& quad) {
  BucketFor(layer, atlas).quads.push_back(DrawQuad::From(quad));
}

void FrameBuilder::Add(int layer, AtlasId atlas, const DrawQuad& quad) {
  BucketFor(layer, atlas).quads.push_back(quad);
}

std::size_t FrameBuilder::QuadCount() const {
  std::size_t count = 0;
  for (std::size_t i = 0; i < _used; ++i) count += _buckets[i].quads.size();
  return count;
}

void FrameBuilder::Finish(Frame& frame) {
  frame.width = _width;
  frame.height = _height;
  frame.clear = _clear;
  frame.quads.clear();
  frame.batches.clear();
  // Indexes are sorted rather than buckets, so _last stays right. Buckets first seen with layers
  // 2, 0, 2 give the order 1, 0, 2.
  std::vector<std::size_t> order(_used);
  std::iota(order.begin(), order.end(), 0);
  // Stable: atlases of one layer keep their first-seen order.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return _buckets[a].layer < _buckets[b].layer; });
  frame.quads.reserve(QuadCount());
  for (std::size_t index : order) {
    const Bucket& bucket = _buckets[index];
    if (bucket.quads.empty()) continue;
    // The batch is recorded before its quads are appended, while the array's size is still the
    // index of its first quad.
    frame.batches.push_back({bucket.layer, bucket.atlas, frame.quads.size(), bucket.quads.size()});
    frame.quads.insert(frame.quads.end(), bucket.quads.begin(), bucket.quads.end());
  }
}

}  // namespace tamo::engine
