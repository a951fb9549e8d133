#pragma once

#include <cstddef>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/render/Sprite.h"

namespace tamo::engine {

// Quads of one atlas on one layer: a single draw call.
struct DrawBatch {
  int layer = 0;
  AtlasId atlas = 0;
  std::size_t first = 0;  // index of the first quad in Frame::quads
  std::size_t count = 0;
};

// What a back end draws: the screen it covers, the colour it clears to, every quad
// grouped so that each batch is one draw, batches in the order they draw.
struct Frame {
  int width = 1;
  int height = 1;
  Color clear = Color::Black();
  std::vector<DrawQuad> quads;
  std::vector<DrawBatch> batches;
};

// Collects a frame's sprites and groups them into batches: one per atlas and layer, not
// one per object. Layers draw in rising order; inside a layer the atlases draw in the
// order they first appeared, and quads keep the order they were added in, so what is
// added later on the same layer and atlas lies on top.
class FrameBuilder {
 public:
  // Starts a frame; the storage of the last one is kept for reuse.
  void Begin(int width, int height, Color clear);
  void Add(int layer, AtlasId atlas, const SpriteQuad& quad);
  void Add(int layer, AtlasId atlas, const DrawQuad& quad);
  // Groups what was added into `frame` (its previous contents are replaced).
  void Finish(Frame& frame);

  std::size_t QuadCount() const;

 private:
  struct Bucket {
    int layer = 0;
    AtlasId atlas = 0;
    std::vector<DrawQuad> quads;
  };
  Bucket& BucketFor(int layer, AtlasId atlas);

  int _width = 1, _height = 1;
  Color _clear = Color::Black();
  std::vector<Bucket> _buckets;  // in first-seen order; a frame has a handful
  std::size_t _used = 0;         // buckets of this frame (the rest wait for reuse)
  std::size_t _last = 0;         // the bucket of the last Add: sprites come in runs
};

}  // namespace tamo::engine
