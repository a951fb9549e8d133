/*
 * Packs UI glyphs and copied sprites into one RGBA page with a white block at its top left. Glyph
 * answers from a cache or rasterises through the font's Face; both it and AddSprite get their room
 * from Place. When a glyph finds no room, Clear wipes the page, forgets the glyphs and puts the
 * sprites back, so coordinates handed out earlier have to be asked for again.
 */
#include "engine/render/FontAtlas.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "engine/ui/Font.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace tamo::engine {

namespace {
constexpr int kWhite = 4;    // the white block's side, at the top left
constexpr int kPadding = 1;  // blank pixels around each glyph, so filtering never bleeds
}  // namespace

// The rasteriser's view of a font: its own copy of the bytes the UI read and checked (the
// UI's font keeps its parsed tables private).
struct FontAtlas::Face {
  // Once the font is initialised, info points into these bytes, so they must not be resized or
  // replaced after that.
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  bool ok = false;
};

FontAtlas::FontAtlas() { Clear(); }
// Defined here because deleting a Face through its unique_ptr needs the complete type, which the
// header only declares.
FontAtlas::~FontAtlas() = default;

// Faces are kept, so fonts are not parsed again. The shelf has to be reset before the sprites go
// back through Blit; it starts at x = 5, past the white block and its padding.
void FontAtlas::Clear() {
  _image.width = Size;
  _image.height = Size;
  _image.rgba.assign(static_cast<std::size_t>(Size) * Size * 4, 0);
  // White but fully transparent around the glyphs, so a quad's colour decides the rest.
  for (std::size_t i = 0; i < _image.rgba.size(); i += 4)
    _image.rgba[i] = _image.rgba[i + 1] = _image.rgba[i + 2] = 255;
  for (int y = 0; y < kWhite; ++y)
    for (int x = 0; x < kWhite; ++x) _image.rgba[(static_cast<std::size_t>(y) * Size + x) * 4 + 3] = 255;
  _glyphs.clear();
  _shelfX = kWhite + kPadding;
  _shelfY = 0;
  _shelfHeight = kWhite;
  _dirty = true;
  for (auto& [name, sprite] : _sprites) Blit(sprite);
}

// Leaves the sprite and the image untouched when Place finds no room. A 32 by 16 sprite placed at
// (5, 0) gets u from 5/1024 to 37/1024 and v from 0 to 16/1024.
bool FontAtlas::Blit(Copied& sprite) {
  const PixelImage& from = sprite.pixels;
  int px = 0, py = 0;
  if (!Place(from.width, from.height, px, py)) return false;
  std::size_t row = static_cast<std::size_t>(from.width) * 4;
  for (int y = 0; y < from.height; ++y)
    std::copy_n(from.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row), row,
                _image.rgba.begin() +
                    static_cast<std::ptrdiff_t>(
                        (static_cast<std::size_t>(py + y) * Size + static_cast<std::size_t>(px)) * 4));
  auto size = static_cast<float>(Size);
  sprite.uv = {static_cast<float>(px) / size, static_cast<float>(py) / size,
               static_cast<float>(px + from.width) / size, static_cast<float>(py + from.height) / size};
  _dirty = true;
  return true;
}

// Keeps its own copy of the region, since Clear must be able to draw it again without the source
// image. The sprite is recorded only after Blit has succeeded.
bool FontAtlas::AddSprite(const std::string& name, const PixelImage& source, const AtlasRegion& region) {
  if (region.x < 0 || region.y < 0 || region.width <= 0 || region.height <= 0 ||
      region.x + region.width > source.width || region.y + region.height > source.height)
    return false;
  Copied sprite;
  sprite.pixels.width = region.width;
  sprite.pixels.height = region.height;
  std::size_t row = static_cast<std::size_t>(region.width) * 4;
  sprite.pixels.rgba.resize(row * static_cast<std::size_t>(region.height));
  for (int y = 0; y < region.height; ++y)
    std::copy_n(
        source.rgba.begin() + static_cast<std::ptrdiff_t>((static_cast<std::size_t>(region.y + y) *
                                                               static_cast<std::size_t>(source.width) +
                                                           static_cast<std::size_t>(region.x)) *
                                                          4),
        row, sprite.pixels.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row));
  if (!Blit(sprite)) return false;
  _sprites[name] = std::move(sprite);
  return true;
}

std::optional<UvRect> FontAtlas::Sprite(std::string_view name) const {
  auto found = _sprites.find(name);
  if (found == _sprites.end()) return std::nullopt;
  return found->second.uv;
}

// Gives 1/1024 to 3/1024 on both axes, the middle two of the block's four pixels, so linear
// filtering at the edges still mixes white with white.
UvRect FontAtlas::White() const {
  constexpr float inner = (kWhite / 2.0f) / Size;
  return {inner * 0.5f, inner * 0.5f, inner * 1.5f, inner * 1.5f};
}

FontAtlas::Face* FontAtlas::FaceOf(const Font& font) {
  auto& face = _faces[&font];
  if (face) return face->ok ? face.get() : nullptr;
  // The entry is made even when the font then fails, so a bad font is tried and reported once.
  face = std::make_unique<Face>();
  face->data = font.Data();
  face->ok =
      face->data.size() >= 12 &&
      stbtt_InitFont(&face->info, face->data.data(), stbtt_GetFontOffsetForIndex(face->data.data(), 0)) != 0;
  if (!face->ok) {
    _lastError = fmt::format("{}: cannot read the font to draw its glyphs", font.File().string());
    return nullptr;
  }
  return face.get();
}

// Fills shelves from left to right, each as high as its tallest item. After Clear, a 20 by 24
// glyph lands at (5, 0) and moves _shelfX to 26; if nothing taller joins it, the next shelf starts
// at y = 25.
bool FontAtlas::Place(int width, int height, int& x, int& y) {
  if (width + kPadding > Size || height + kPadding > Size) return false;
  if (_shelfX + width + kPadding > Size) {
    _shelfY += _shelfHeight + kPadding;
    _shelfX = 0;
    _shelfHeight = 0;
  }
  if (_shelfY + height + kPadding > Size) return false;
  x = _shelfX;
  y = _shelfY;
  _shelfX += width + kPadding;
  _shelfHeight = std::max(_shelfHeight, height);
  return true;
}

std::optional<UvRect> FontAtlas::Glyph(const Font& font, char32_t codepoint) {
  auto key = std::make_pair(&font, codepoint);
  if (auto found = _glyphs.find(key); found != _glyphs.end()) return found->second;
  Face* face = FaceOf(font);
  if (!face) return std::nullopt;
  auto cp = static_cast<int>(codepoint);
  float scale = stbtt_ScaleForMappingEmToPixels(&face->info, BakeSize);
  int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
  stbtt_GetCodepointBitmapBox(&face->info, cp, scale, scale, &ix0, &iy0, &ix1, &iy1);
  int width = ix1 - ix0, height = iy1 - iy0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (width <= 0 || height <= 0 || !stbtt_GetCodepointBox(&face->info, cp, &x0, &y0, &x1, &y1)) {
    // Blank glyphs are remembered too, so they take no room and are not measured again.
    return _glyphs[key] = std::nullopt;
  }
  int px = 0, py = 0;
  if (!Place(width, height, px, py)) {
    // Full: start again with what the coming frames ask for.
    Clear();
    if (!Place(width, height, px, py)) return std::nullopt;
  }
  std::vector<unsigned char> coverage(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  stbtt_MakeCodepointBitmap(&face->info, coverage.data(), width, height, width, scale, scale, cp);
  // Only alpha is written: Clear has already made the colour white, so coverage alone shapes the
  // glyph.
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col)
      _image.rgba[(static_cast<std::size_t>(py + row) * Size + static_cast<std::size_t>(px + col)) * 4 + 3] =
          coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(col)];
  _dirty = true;
  // The outline's exact box inside the rounded bitmap (rows run down from its top).
  auto size = static_cast<float>(Size);
  // The bitmap box is rounded outwards to whole pixels, and subtracting ix0 and iy0 brings the
  // fraction back: with x0 * scale = 1.3, ix0 is 1 and the left edge lies at px + 0.3. Font units
  // rise upwards, so y1 is negated and gives the top edge.
  UvRect uv{(static_cast<float>(px) + static_cast<float>(x0) * scale - static_cast<float>(ix0)) / size,
            (static_cast<float>(py) - static_cast<float>(y1) * scale - static_cast<float>(iy0)) / size,
            (static_cast<float>(px) + static_cast<float>(x1) * scale - static_cast<float>(ix0)) / size,
            (static_cast<float>(py) - static_cast<float>(y0) * scale - static_cast<float>(iy0)) / size};
  return _glyphs[key] = uv;
}

}  // namespace tamo::engine
