#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tamo::engine {

// A TrueType font read from its file, measured through stb_truetype. Metrics come in
// font units; Scale gives the factor for a size (the em square in canvas units).
class Font {
 public:
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The font in this file, or null with `error` naming the file and the problem.
  static std::unique_ptr<Font> Load(const std::filesystem::path& file, std::string& error);

  struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // y up from the baseline
  };

  const std::filesystem::path& File() const { return _file; }
  // The file's bytes as read and checked, for a rasteriser that draws the same glyphs.
  const std::vector<unsigned char>& Data() const { return _data; }
  float Scale(float size) const;
  int Ascent() const { return _ascent; }
  int Descent() const { return _descent; }  // negative: below the baseline
  int LineGap() const { return _lineGap; }
  bool HasGlyph(char32_t codepoint) const;
  int Advance(char32_t codepoint) const;
  int Kerning(char32_t left, char32_t right) const;
  // The outline's bounds; empty for blank glyphs such as the space.
  Box GlyphBox(char32_t codepoint) const;

 private:
  struct Impl;
  Font() = default;
  std::filesystem::path _file;
  std::vector<unsigned char> _data;
  std::unique_ptr<Impl> _impl;
  int _ascent = 0, _descent = 0, _lineGap = 0;
};

}  // namespace tamo::engine
