#pragma once

#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UiRect.h"

namespace tamo::engine {

class Font;

struct TextFonts {
  const Font* regular = nullptr;
  const Font* bold = nullptr;  // null draws bold text with the regular face
};

struct TextSettings {
  Rect rect;            // where the text goes, in pixels
  float fontSize = 14;  // canvas units
  float scale = 1;      // pixels per canvas unit
  Color color = Color::White();
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;  // break lines at the rectangle's width
  float lineSpacing = 1;
};

// One character placed on the screen. Blank characters (spaces, line ends) have a cell
// but no quad.
struct LaidGlyph {
  char32_t codepoint = 0;
  size_t charIndex = 0;
  int line = 0;
  int link = -1;
  bool visible = false;
  bool bold = false;
  float size = 0;  // pixels
  Color color;
  const Font* font = nullptr;
  Rect quad;  // the outline's bounds
  Rect cell;  // its advance across the line's height: what a pointer hits
};

struct TextLine {
  size_t first = 0;  // glyph index
  size_t count = 0;
  float baseline = 0;
  float top = 0;
  float height = 0;
  float width = 0;  // trailing blanks left out, as alignment sees it
};

// A label's text laid out in its rectangle: lines broken at spaces (or inside a word too
// long for a line), aligned, one glyph per character. Text that does not fit overflows
// the rectangle rather than being cut.
struct TextLayout {
  std::vector<LaidGlyph> glyphs;
  std::vector<TextLine> lines;
  std::vector<TextLink> links;
  std::vector<std::string> linkTexts;

  // The link whose characters cover this screen point, or -1.
  int LinkAt(Vector2 point) const;
  // One rectangle per line the link spans.
  std::vector<Rect> LinkRegions(size_t link) const;
  // The bounds of every line.
  Rect Bounds() const;
};

TextLayout LayOutText(const ParsedText& text, const TextSettings& settings, const TextFonts& fonts);

}  // namespace tamo::engine
