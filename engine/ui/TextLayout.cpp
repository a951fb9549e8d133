/*
 * Turns parsed text into glyphs placed inside a rectangle. LayOutText measures the characters, has
 * them split into line ranges, works out each line's vertical metrics and width, and then places
 * glyphs from the top line downwards, with y pointing up. The measurements are indexed by
 * character and the ranges leave no gaps, so glyph i belongs to character i. The TextLayout
 * queries work on the finished glyph cells alone and need neither the fonts nor the parsed text.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>

#include "engine/ui/Font.h"

namespace tamo::engine {

namespace {

bool IsBlank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\n' || c == 0x3000; }

struct Measured {
  const Font* font = nullptr;
  float pixels = 0;
  float scale = 0;  // font units to pixels
  float advance = 0;
};

// An advance ends up holding the kerning towards the next character as well, so plain sums of
// advances give line widths and pen positions.
std::vector<Measured> Measure(const ParsedText& text, const TextSettings& settings, const TextFonts& fonts) {
  std::vector<Measured> out(text.chars.size());
  for (size_t i = 0; i < out.size(); ++i) {
    const TextStyle& style = text.styles[i];
    Measured& m = out[i];
    m.font = style.bold && fonts.bold ? fonts.bold : fonts.regular;
    m.pixels = style.Resolve(settings.fontSize) * settings.scale;
    m.scale = m.font->Scale(m.pixels);
    const char32_t c = text.chars[i];
    // A line end gets zero width, which keeps it out of LinkRegions and Bounds; a tab is as wide
    // as one space.
    m.advance = c == U'\n' ? 0 : static_cast<float>(m.font->Advance(c == U'\t' ? U' ' : c)) * m.scale;
    // Kerning moves the pen between two characters of one face and size.
    if (i > 0 && out[i - 1].font == m.font && out[i - 1].pixels == m.pixels && text.chars[i - 1] != U'\n')
      out[i - 1].advance += static_cast<float>(m.font->Kerning(text.chars[i - 1], c)) * m.scale;
  }
  return out;
}

// [first, end) character ranges, one per line.
std::vector<std::pair<size_t, size_t>> BreakLines(const ParsedText& text, const std::vector<Measured>& m,
                                                  const TextSettings& settings) {
  // A line end belongs to the line it closes: "ab\ncd" gives [0,3) and [3,5). Text that ends in a
  // line end gets a last empty range, and empty text gets the single range [0,0).
  std::vector<std::pair<size_t, size_t>> lines;
  // A label with no width yet (no rectangle) keeps its lines whole.
  const bool wrap = settings.wrap && settings.rect.width > 0;
  const size_t none = static_cast<size_t>(-1);
  size_t start = 0, lastBreak = none;
  float x = 0;
  for (size_t i = 0; i < m.size(); ++i) {
    const char32_t c = text.chars[i];
    if (c == U'\n') {
      lines.emplace_back(start, i + 1);
      start = i + 1;
      x = 0;
      lastBreak = none;
      continue;
    }
    // Blanks may hang past the edge; anything else that would cross it starts a new line,
    // at the last blank if the line has one, else right here.
    if (wrap && i > start && !IsBlank(c) && x + m[i].advance > settings.rect.width) {
      // With advances of 10 and a width of 45, "ab cde" reaches x = 40 after the c, and the d
      // would end at 50. The line closes as [0,3), the c is counted again to give x = 10, and the
      // d follows it. Because i > start was required, a character wider than the rectangle still
      // gets a line instead of leaving an empty one.
      const size_t at = lastBreak != none && lastBreak > start ? lastBreak : i;
      lines.emplace_back(start, at);
      start = at;
      x = 0;
      for (size_t k = at; k < i; ++k) x += m[k].advance;
      lastBreak = none;
    }
    x += m[i].advance;
    if (IsBlank(c)) lastBreak = i + 1;
  }
  lines.emplace_back(start, m.size());
  return lines;
}

}  // namespace

TextLayout LayOutText(const ParsedText& text, const TextSettings& settings, const TextFonts& fonts) {
  TextLayout layout;
  // Measure falls back to the regular face, so it can't run without one; the layout returned here
  // has no lines and no links.
  if (!fonts.regular) return layout;
  layout.links = text.links;
  for (size_t i = 0; i < text.links.size(); ++i) layout.linkTexts.push_back(text.LinkText(i));
  const std::vector<Measured> m = Measure(text, settings, fonts);
  const auto ranges = BreakLines(text, m, settings);

  // Vertical metrics per line: the tallest character decides; an empty line takes the base size.
  struct Metrics {
    float ascent = 0, descent = 0, height = 0, width = 0;
  };
  std::vector<Metrics> metrics;
  float total = 0;
  const float baseScale = fonts.regular->Scale(settings.fontSize * settings.scale);
  for (const auto& [first, end] : ranges) {
    Metrics line;
    bool any = false;
    for (size_t i = first; i < end; ++i) {
      const Font& f = *m[i].font;
      line.ascent = std::max(line.ascent, static_cast<float>(f.Ascent()) * m[i].scale);
      // Descent is negative below the baseline, so the deepest one is the minimum, and ascent
      // minus descent is a full height.
      line.descent = std::min(line.descent, static_cast<float>(f.Descent()) * m[i].scale);
      line.height =
          std::max(line.height, static_cast<float>(f.Ascent() - f.Descent() + f.LineGap()) * m[i].scale);
      any = true;
    }
    if (!any) {
      const Font& f = *fonts.regular;
      line.ascent = static_cast<float>(f.Ascent()) * baseScale;
      line.descent = static_cast<float>(f.Descent()) * baseScale;
      line.height = static_cast<float>(f.Ascent() - f.Descent() + f.LineGap()) * baseScale;
    }
    // Spacing changes the step from line to line but not ascent or descent, so cells keep their
    // height.
    line.height *= settings.lineSpacing;
    // Trailing blanks don't count towards the width, so right-aligned text ends at its last
    // visible character; the blanks still get cells beyond it.
    size_t last = end;
    while (last > first && IsBlank(text.chars[last - 1])) --last;
    for (size_t i = first; i < last; ++i) line.width += m[i].advance;
    total += line.height;
    metrics.push_back(line);
  }

  const Rect& rect = settings.rect;
  const Vector2 fraction = AnchorFraction(settings.alignment);
  // A rectangle from y 0 to 100 with 40 of text, centred, starts at 100 - 60 * 0.5 = 70. With 140
  // of text the difference is negative and top becomes 120, so the overflow is shared by both
  // ends.
  float top = rect.YMax() - (rect.height - total) * fraction.y;
  for (size_t l = 0; l < ranges.size(); ++l) {
    const auto [first, end] = ranges[l];
    const Metrics& line = metrics[l];
    TextLine laid{layout.glyphs.size(), end - first, top - line.ascent, top, line.height, line.width};
    float pen = rect.x + (rect.width - line.width) * fraction.x;
    for (size_t i = first; i < end; ++i) {
      const TextStyle& style = text.styles[i];
      LaidGlyph g;
      g.codepoint = text.chars[i];
      g.charIndex = i;
      g.line = static_cast<int>(l);
      g.link = style.link;
      g.bold = style.bold;
      g.size = m[i].pixels;
      g.color = style.hasColor ? style.color : settings.color;
      g.font = m[i].font;
      // Cells of one line share the same bottom and height whatever their font size, so small
      // characters are as easy to hit as large ones.
      g.cell = {pen, laid.baseline + line.descent, m[i].advance, line.ascent - line.descent};
      const Font::Box box = IsBlank(g.codepoint) ? Font::Box{} : m[i].font->GlyphBox(g.codepoint);
      // Blanks get an empty box without asking the font, and a character whose box has no area is
      // treated the same way: a cell, but no quad.
      g.visible = box.x1 > box.x0 && box.y1 > box.y0;
      if (g.visible) {
        const float s = m[i].scale;
        g.quad = {pen + static_cast<float>(box.x0) * s, laid.baseline + static_cast<float>(box.y0) * s,
                  static_cast<float>(box.x1 - box.x0) * s, static_cast<float>(box.y1 - box.y0) * s};
      }
      layout.glyphs.push_back(g);
      pen += m[i].advance;
    }
    layout.lines.push_back(laid);
    top -= line.height;
  }
  return layout;
}

int TextLayout::LinkAt(Vector2 point) const {
  for (const LaidGlyph& g : glyphs)
    if (g.link >= 0 && g.cell.Contains(point)) return g.link;
  return -1;
}

// Relies on glyphs being stored in line order: a change of line index starts a new rectangle, and
// further cells on that line widen it.
std::vector<Rect> TextLayout::LinkRegions(size_t link) const {
  std::vector<Rect> regions;
  int line = -1;
  for (const LaidGlyph& g : glyphs) {
    if (g.link != static_cast<int>(link) || g.cell.width <= 0) continue;
    if (g.line != line) {
      regions.push_back(g.cell);
      line = g.line;
    } else {
      regions.back() = Rect::Union(regions.back(), g.cell);
    }
  }
  return regions;
}

Rect TextLayout::Bounds() const {
  if (lines.empty()) return {};
  // The flag matters because a union with a default Rect would pull the origin into the bounds.
  // Text made only of line ends has no cell with width and gives an empty rectangle.
  Rect bounds;
  bool first = true;
  for (const LaidGlyph& g : glyphs) {
    if (g.cell.width <= 0) continue;
    bounds = first ? g.cell : Rect::Union(bounds, g.cell);
    first = false;
  }
  return bounds;
}

}  // namespace tamo::engine
