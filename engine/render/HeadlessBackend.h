#pragma once

#include <cstddef>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace tamo::engine {

// A back end without a GPU: keeps the atlases' sizes and records each frame's draw calls,
// so tests see what a frame would draw and servers draw nothing at no cost.
class HeadlessBackend final : public RenderBackend {
 public:
  struct DrawCall {
    int layer = 0;
    AtlasId atlas = 0;
    std::size_t quads = 0;
  };

  const char* Name() const override { return "headless"; }
  AtlasId CreateAtlas(const PixelImage& image) override;
  void UpdateAtlas(AtlasId atlas, const PixelImage& image) override;
  void Draw(const Frame& frame) override;

  // The draw calls of the last frame, in the order they were made.
  const std::vector<DrawCall>& LastFrame() const { return _lastFrame; }
  std::size_t FramesDrawn() const { return _framesDrawn; }
  std::size_t AtlasCount() const { return _atlasSizes.size(); }
  std::size_t AtlasUpdates() const { return _updates; }

 private:
  std::vector<std::pair<int, int>> _atlasSizes;
  std::vector<DrawCall> _lastFrame;
  std::size_t _framesDrawn = 0;
  std::size_t _updates = 0;
};

}  // namespace tamo::engine
