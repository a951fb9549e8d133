#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Sprite.h"

namespace tamo::engine {

// Pixels in memory: RGBA, 8 bits a channel, rows from the top.
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Reads a PNG; nothing, with `error` naming the file and the problem, when it is missing
// or damaged.
std::optional<PixelImage> LoadPng(const std::filesystem::path& file, std::string& error);
// Writes a PNG; false, with `error` naming the file, when it cannot.
bool SavePng(const std::filesystem::path& file, const PixelImage& image, std::string& error);

// Where a named sprite sits in an atlas image, in pixels from the top left.
struct AtlasRegion {
  int x = 0, y = 0, width = 0, height = 0;
};

// An atlas: one image and its named sprites, read from a JSON index beside the image:
//   {"image": "sprites.png", "sprites": {"player": [x, y, width, height], ...}}
struct SpriteAtlas {
  PixelImage image;
  std::map<std::string, AtlasRegion, std::less<>> regions;

  // The texture coordinates of a sprite, or nothing when the atlas has no such sprite.
  std::optional<UvRect> Uv(std::string_view sprite) const;
};

// Reads the index and its image. Nothing, with `error` naming the file (the index or the
// image) and what is wrong with it, for a missing or damaged asset, or a region outside
// the image.
std::optional<SpriteAtlas> LoadSpriteAtlas(const std::filesystem::path& index, std::string& error);

}  // namespace tamo::engine
