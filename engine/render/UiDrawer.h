#pragma once

#include "engine/render/FontAtlas.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/RenderBackend.h"

namespace tamo::engine {

class Runtime;

// Draws a device's UI from its own tree: every graphic in engine/ui's draw order, images
// as coloured rectangles (cut by their fill), labels glyph by glyph through the font
// atlas. Images and text of a canvas share that atlas, so each canvas is one draw call and
// keeps its hierarchy order; canvases take layers from RenderLayer::Ui up.
class UiDrawer {
 public:
  explicit UiDrawer(RenderBackend& backend);

  // Adds the UI's quads to the frame and uploads glyphs it rasterised for them.
  void Draw(Runtime& runtime, FrameBuilder& frame);

  const FontAtlas& Fonts() const { return _fonts; }

 private:
  RenderBackend& _backend;
  FontAtlas _fonts;
  AtlasId _atlas = 0;
};

}  // namespace tamo::engine
