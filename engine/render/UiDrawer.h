#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "engine/render/FontAtlas.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderOptions.h"

namespace tamo::engine {

class Runtime;

// Draws a device's UI from its own tree: every graphic in engine/ui's draw order, images
// as their sprite or a coloured rectangle (cut by their fill), labels glyph by glyph
// through the font atlas. The UI's sprites are copied into that atlas, so each canvas is
// one draw call and keeps its hierarchy order. Screen canvases take layers from
// RenderLayer::Ui up; canvases in the world take RenderLayer::WorldUi up and are placed
// through the UI's projector, as its world-following elements are.
//
// At its first frame it reads the UI's sprites (art/ui.json) and the second palette's UI
// colours (art/palette.json) under the runtime's content root. What is missing or damaged
// is said once on the runtime's log with its path, and the UI draws on: images as plain
// rectangles, colours as authored.
class UiDrawer {
 public:
  explicit UiDrawer(RenderBackend& backend);

  // Adds the UI's quads to the frame and uploads what it added to the atlas for them.
  void Draw(Runtime& runtime, FrameBuilder& frame);
  // Reads the UI's sprites and palette from this content root (the first Draw does it from
  // the runtime's); false, with the problems in `error`, when something is missing.
  bool Load(const std::filesystem::path& contentRoot, std::string& error);

  const FontAtlas& Fonts() const { return _fonts; }
  const ColourMap& ColourBlindColours() const { return _colourBlind; }

 private:
  void Report(Runtime& runtime, const std::string& problem);

  RenderBackend& _backend;
  FontAtlas _fonts;
  ColourMap _colourBlind;
  AtlasId _atlas = 0;
  bool _loaded = false;
  std::set<std::string, std::less<>> _reported;
};

}  // namespace tamo::engine
