/*
 * Loads a font file into memory, checks its table directory and answers metric queries through
 * stb_truetype. Load is the one way to get a Font, and it returns one only after the checks and
 * stb's own setup succeed, so the query methods use _impl without testing it. Their results are
 * unscaled font units, to be multiplied by Scale.
 */
#include "engine/ui/Font.h"

#include <cstdint>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace tamo::engine {

namespace {

// Reads the most significant byte first: 0x01 0x02 gives 258. The caller must have checked that
// the bytes lie inside the data.
std::uint32_t BigEndian(const std::vector<unsigned char>& data, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | data[at + static_cast<std::size_t>(i)];
  return value;
}

// stb trusts the tables it is given: a font whose table directory, or a table it lists,
// runs past the end of the file is refused before stb reads it.
bool TablesFit(const std::vector<unsigned char>& data, int offset) {
  if (offset < 0) return false;
  const auto start = static_cast<std::size_t>(offset);
  // The length is tested first because the subtraction is unsigned and would wrap for a file under
  // 12 bytes.
  if (data.size() < 12 || start > data.size() - 12) return false;
  const std::size_t tables = BigEndian(data, start + 4, 2);
  // Each table record takes 16 bytes after the 12-byte header, so three tables need 60 bytes from
  // the start.
  if (tables == 0 || tables * 16 > data.size() - start - 12) return false;
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t record = start + 12 + i * 16;
    // Held in 64 bits so that the sum of two 32-bit values cannot wrap and pass the check.
    const std::uint64_t at = BigEndian(data, record + 8, 4), length = BigEndian(data, record + 12, 4);
    if (at + length > data.size()) return false;
  }
  return true;
}

}  // namespace

struct Font::Impl {
  stbtt_fontinfo info{};
};

// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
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
  const int offset = font->_data.size() >= 12 ? stbtt_GetFontOffsetForIndex(font->_data.data(), 0) : -1;
  // An offset of -1 fails TablesFit, and the short circuit then keeps stb from reading the file.
  // On success stb's info points into _data, so those bytes must stay unchanged for the font's
  // lifetime.
  if (!TablesFit(font->_data, offset) || !stbtt_InitFont(&font->_impl->info, font->_data.data(), offset)) {
    error = "not a TrueType font: " + file.string();
    return nullptr;
  }
  stbtt_GetFontVMetrics(&font->_impl->info, &font->_ascent, &font->_descent, &font->_lineGap);
  return font;
}

float Font::Scale(float size) const { return stbtt_ScaleForMappingEmToPixels(&_impl->info, size); }

bool Font::HasGlyph(char32_t codepoint) const {
  // Glyph index 0 is the font's missing-glyph entry.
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
