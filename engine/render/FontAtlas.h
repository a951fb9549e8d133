#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/render/AtlasImage.h"
#include "engine/render/Sprite.h"

namespace tamo::engine {

class Font;

// The glyphs the UI has shown, rasterised from engine/ui's fonts into one texture, with a
// white block for plain rectangles: a whole canvas (images and text) draws from this one
// atlas. Glyphs are added the first time they are asked for; the image is then dirty until
// the caller uploads it again.
class FontAtlas {
 public:
  static constexpr int Size = 1024;
  static constexpr float BakeSize = 32;  // pixels per em the glyphs are rasterised at

  FontAtlas();
  ~FontAtlas();
  FontAtlas(const FontAtlas&) = delete;
  FontAtlas& operator=(const FontAtlas&) = delete;

  // Where a glyph's outline box sits in the atlas; nothing for a blank glyph or a font
  // file that cannot be read (reported in `LastError`).
  std::optional<UvRect> Glyph(const Font& font, char32_t codepoint);
  // Texture coordinates inside the white block.
  UvRect White() const;
  // Copies a sprite's pixels in, so a canvas's images draw from the same texture as its
  // text; false when it does not fit. Sprites stay when the glyphs start again.
  bool AddSprite(const std::string& name, const PixelImage& source, const AtlasRegion& region);
  std::optional<UvRect> Sprite(std::string_view name) const;

  const PixelImage& Image() const { return _image; }
  bool Dirty() const { return _dirty; }
  void MarkUploaded() { _dirty = false; }
  std::size_t GlyphCount() const { return _glyphs.size(); }
  const std::string& LastError() const { return _lastError; }

 private:
  struct Face;
  Face* FaceOf(const Font& font);
  struct Copied {
    PixelImage pixels;
    UvRect uv;
  };
  bool Place(int width, int height, int& x, int& y);
  bool Blit(Copied& sprite);
  void Clear();

  PixelImage _image;
  std::map<const Font*, std::unique_ptr<Face>> _faces;
  std::map<std::pair<const Font*, char32_t>, std::optional<UvRect>> _glyphs;
  std::map<std::string, Copied, std::less<>> _sprites;
  int _shelfX = 0, _shelfY = 0, _shelfHeight = 0;
  bool _dirty = true;
  std::string _lastError;
};

}  // namespace tamo::engine
