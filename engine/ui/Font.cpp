#include "engine/ui/Font.h"

#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace tamo::engine {

struct Font::Impl {
  stbtt_fontinfo info{};
};

Font::~Font() = default;

std::unique_ptr<Font> Font::Load(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open font file " + file.string();
    return nullptr;
  }
  std::unique_ptr<Font> font(new Font());
  font->_file = file;
  font->_data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  font->_impl = std::make_unique<Impl>();
  // stb trusts the tables it is given; a file too small for a table directory is refused first.
  const int offset = font->_data.size() >= 12 ? stbtt_GetFontOffsetForIndex(font->_data.data(), 0) : -1;
  if (offset < 0 || !stbtt_InitFont(&font->_impl->info, font->_data.data(), offset)) {
    error = "not a TrueType font: " + file.string();
    return nullptr;
  }
  stbtt_GetFontVMetrics(&font->_impl->info, &font->_ascent, &font->_descent, &font->_lineGap);
  return font;
}

float Font::Scale(float size) const { return stbtt_ScaleForMappingEmToPixels(&_impl->info, size); }

bool Font::HasGlyph(char32_t codepoint) const {
  return stbtt_FindGlyphIndex(&_impl->info, static_cast<int>(codepoint)) != 0;
}

int Font::Advance(char32_t codepoint) const {
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&_impl->info, static_cast<int>(codepoint), &advance, &bearing);
  return advance;
}

int Font::Kerning(char32_t left, char32_t right) const {
  return stbtt_GetCodepointKernAdvance(&_impl->info, static_cast<int>(left), static_cast<int>(right));
}

Font::Box Font::GlyphBox(char32_t codepoint) const {
  Box box;
  if (!stbtt_GetCodepointBox(&_impl->info, static_cast<int>(codepoint), &box.x0, &box.y0, &box.x1, &box.y1))
    return {};
  return box;
}

}  // namespace tamo::engine
