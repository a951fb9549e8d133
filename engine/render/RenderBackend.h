#pragma once

#include <optional>
#include <string>

#include "engine/render/AtlasImage.h"
#include "engine/render/FrameBuilder.h"

namespace tamo::engine {

// Where frames go: the GPU (OpenGL) or a recording for tests and servers. The back end
// owns the atlases' textures; callers refer to them by the id they were given.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual const char* Name() const = 0;
  // Takes an image as a new atlas texture.
  virtual AtlasId CreateAtlas(const PixelImage& image) = 0;
  // Replaces an atlas's pixels (a font atlas that gained glyphs); same size or not.
  virtual void UpdateAtlas(AtlasId atlas, const PixelImage& image) = 0;
  // Draws one frame: clears, then one draw call per batch.
  virtual void Draw(const Frame& frame) = 0;
  // What the last frame left on the screen, rows from the top; nothing where the back
  // end has no pixels.
  virtual std::optional<PixelImage> ReadPixels() { return std::nullopt; }
  // Why it has stopped drawing (a lost GPU context); empty while it draws.
  virtual const std::string& Fault() const {
    static const std::string none;
    return none;
  }
};

}  // namespace tamo::engine
