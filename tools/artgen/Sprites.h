#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/render/AtlasImage.h"
#include "tools/artgen/Palette.h"

namespace tamo::artgen {

constexpr int kCell = 64;  // pixels a sprite's square cell is wide

struct Sprite {
  std::string name;
  std::function<void(engine::PixelImage&, int x, int y)> draw;
};

// The world's sprites in a palette: every one faces up (the drawing turns it to the
// heading), and silhouettes differ by shape as much as by colour. Both palettes give the
// same names in the same cells.
std::vector<Sprite> WorldSprites(const Colours& colours);
// The UI's sprites, white so that an image's colour tints them, named by the addresses
// the UI's images give.
std::vector<Sprite> UiSprites();

}  // namespace tamo::artgen
