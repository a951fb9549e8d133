/*
 * Lays out labels with the real DejaVu font and checks line breaks, alignment, styled glyphs and
 * link hits, then what happens when a font cannot be loaded. A label's fields are set first and
 * Layout() is called afterwards, and a later change to a field shows in the next call without any
 * explicit refresh. The expected values are mostly relations between glyphs, lines and the label's
 * screen rectangle, not fixed pixel numbers, so they do not depend on exact font metrics. The
 * canvas is 1:1, so label sizes are pixels as well.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/FontLibrary.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

namespace tamo::engine::testing {
namespace {

class TextLayoutTest : public UiTest {
 protected:
  TextLayoutTest() { canvas = MakeCanvas("Canvas"); }

  // The label's lower left corner is at (100, 100) and its font size is 20, which the tag sizes
  // and line heights below are measured against.
  Text* MakeLabel(std::string text, Vector2 size, TextAnchor alignment = TextAnchor::UpperLeft) {
    RectTransform* rect = MakeRect(canvas->Owner(), "Label", {100, 100}, size);
    auto* label = rect->Owner().AddComponent<Text>();
    label->text = std::move(text);
    label->fontSize = 20;
    label->alignment = alignment;
    return label;
  }

  // Collects the glyphs of one line, spaces included. Each code point is cut down to a char, so
  // this holds for ASCII text only.
  static std::string LineText(const TextLayout& layout, size_t line) {
    std::u32string chars;
    const TextLine& l = layout.lines[line];
    for (size_t i = l.first; i < l.first + l.count; ++i) chars += layout.glyphs[i].codepoint;
    std::string out;
    for (char32_t c : chars) out += static_cast<char>(c);
    return out;
  }

  Canvas* canvas;
};

TEST_F(TextLayoutTest, MeasuresWithTheRealFontAndBreaksLinesAtSpaces) {
  Text* label = MakeLabel("alpha beta gamma delta", {130, 200});
  const TextLayout* layout = label->Layout();
  // The layout is null when the font cannot be loaded. The test has to stop here, as everything
  // below reads through the pointer, and the message then says which font file was missing.
  ASSERT_NE(layout, nullptr) << Ui(runtime).Fonts().LastError();
  ASSERT_GE(layout->lines.size(), 2u);
  const Rect rect = label->Owner().GetComponent<RectTransform>()->ScreenRect();
  for (size_t l = 0; l < layout->lines.size(); ++l) {
    EXPECT_LE(layout->lines[l].width, rect.width + 0.01f) << "line " << l << " is wider than the label";
    EXPECT_NE(LineText(*layout, l).front(), ' ') << "a line starts with the word, not the space";
  }
  // The space at a break stays at the end of the upper line, so it still has a glyph and the next
  // line starts with its word.
  EXPECT_EQ(LineText(*layout, 0).substr(0, 6), "alpha ");
  // Glyphs follow each other along a line and carry real outlines; the space has none.
  const LaidGlyph& a = layout->glyphs[0];
  const LaidGlyph& l = layout->glyphs[1];
  EXPECT_TRUE(a.visible);
  EXPECT_GT(a.quad.width, 3);
  EXPECT_GT(l.quad.height, a.quad.height) << "an ascender stands taller than an 'a'";
  // The cell is the room a glyph takes along the line and the quad is the drawn outline, so it is
  // the cells that must touch.
  EXPECT_NEAR(l.cell.x, a.cell.XMax(), 0.01f);
  // Glyph 5 is the space after "alpha". It keeps its place in the list, so glyph indices match
  // character indices, but it has nothing to draw.
  EXPECT_FALSE(layout->glyphs[5].visible);
  // Lines go down the label from its top, a line height apart.
  EXPECT_NEAR(layout->lines[0].top, rect.YMax(), 0.01f);
  // Y grows upwards, so the next line's top is one line height less.
  EXPECT_NEAR(layout->lines[1].top, layout->lines[0].top - layout->lines[0].height, 0.01f);
  EXPECT_GT(layout->lines[0].height, 20) << "DejaVu's line is taller than its em";
}

TEST_F(TextLayoutTest, AlignsEachLineInTheRectangle) {
  struct Case {
    TextAnchor alignment;
    float xFraction, yFraction;  // of the free room left of / above the text
  } cases[] = {{TextAnchor::UpperLeft, 0, 0},     {TextAnchor::MiddleCenter, 0.5f, 0.5f},
               {TextAnchor::LowerRight, 1, 1},    {TextAnchor::UpperRight, 1, 0},
               {TextAnchor::MiddleLeft, 0, 0.5f}, {TextAnchor::LowerCenter, 0.5f, 1}};
  for (const Case& c : cases) {
    Text* label = MakeLabel("Wide line\nmid", {300, 200}, c.alignment);
    const TextLayout* layout = label->Layout();
    ASSERT_NE(layout, nullptr);
    const Rect rect = label->Owner().GetComponent<RectTransform>()->ScreenRect();
    ASSERT_EQ(layout->lines.size(), 2u);
    const float height = layout->lines[0].height + layout->lines[1].height;
    EXPECT_NEAR(layout->lines[0].top, rect.YMax() - (rect.height - height) * c.yFraction, 0.01f);
    for (const TextLine& line : layout->lines) {
      const float left = layout->glyphs[line.first].cell.x;
      EXPECT_NEAR(left, rect.x + (rect.width - line.width) * c.xFraction, 0.01f)
          << static_cast<int>(c.alignment);
    }
    runtime.Destroy(&label->Owner());
  }
}

TEST_F(TextLayoutTest, AWordLongerThanTheLineBreaksInsideIt) {
  Text* label = MakeLabel("Supercalifragilistic", {60, 200});
  const TextLayout* layout = label->Layout();
  ASSERT_NE(layout, nullptr);
  EXPECT_GE(layout->lines.size(), 3u);
  size_t characters = 0;
  for (const TextLine& line : layout->lines) {
    EXPECT_LE(line.width, 60.01f);
    // Each line takes at least one character, without which breaking inside a word could go on
    // forever in a label narrower than a glyph.
    EXPECT_GE(line.count, 1u);
    characters += line.count;
  }
  EXPECT_EQ(characters, 20u) << "no character lost or doubled";
  label->wrap = false;
  EXPECT_EQ(label->Layout()->lines.size(), 1u) << "without wrapping it overflows";

  // A label with no rectangle has no width to wrap at: one line, not one per character.
  auto* bare = runtime.CreateObject("Bare", &canvas->Owner())->AddComponent<Text>();
  bare->text = "two words";
  ASSERT_NE(bare->Layout(), nullptr);
  EXPECT_EQ(bare->Layout()->lines.size(), 1u);
}

TEST_F(TextLayoutTest, SizeColourAndBoldTagsChangeTheGlyphs) {
  Text* label =
      MakeLabel("H<size=200%>H</size><size=10>H</size><color=#FF000080>H</color><b>H</b>", {500, 200});
  label->color = Color::Green();
  const TextLayout* layout = label->Layout();
  ASSERT_NE(layout, nullptr);
  ASSERT_EQ(layout->glyphs.size(), 5u);
  const auto& g = layout->glyphs;
  // The base size is 20, so 200% is 40 and the absolute size 10 is half. The half pixel of
  // tolerance leaves room for outlines rounded to pixels.
  EXPECT_NEAR(g[1].quad.height, 2 * g[0].quad.height, 0.5f);
  EXPECT_NEAR(g[2].quad.height, g[0].quad.height / 2, 0.5f);
  EXPECT_EQ(g[0].color, Color::Green());
  // A colour tag replaces the label's colour and is not multiplied with it, since green times red
  // would be black. The alpha byte 80 is 128 in decimal, hence 128 / 255.
  EXPECT_EQ(g[3].color, (Color{1, 0, 0, 128.0f / 255}));
  EXPECT_TRUE(g[4].bold);
  EXPECT_NE(g[4].font, g[0].font) << "bold text is drawn with the bold face";
  EXPECT_GT(g[4].cell.width, g[0].cell.width);
  label->richText = false;
  // The text is plain ASCII, so its byte count is also its number of characters, tags included.
  EXPECT_EQ(label->Layout()->glyphs.size(), std::string(label->text).size()) << "markup shown as typed";
}

TEST_F(TextLayoutTest, PointsHitTheLinkLaidOutUnderThem) {
  // At 1000 units wide the sentence stays on one line, so each link has a single region.
  Text* label = MakeLabel("Read the <link=tos>terms</link> and our <link=privacy>privacy policy</link> now.",
                          {1000, 200});
  const TextLayout* layout = label->Layout();
  ASSERT_NE(layout, nullptr);
  ASSERT_EQ(layout->links.size(), 2u);
  EXPECT_EQ(layout->links[1].id, "privacy");
  EXPECT_EQ(layout->linkTexts[1], "privacy policy");
  for (size_t link = 0; link < 2; ++link) {
    const std::vector<Rect> regions = layout->LinkRegions(link);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(label->FindLinkAt(regions[0].Center()), static_cast<int>(link)) << "link " << link;
    // Its first and last characters, at their very edges, are the link too.
    EXPECT_EQ(label->FindLinkAt({regions[0].x + 0.1f, regions[0].Center().y}), static_cast<int>(link));
    EXPECT_EQ(label->FindLinkAt({regions[0].XMax() - 0.1f, regions[0].Center().y}), static_cast<int>(link));
  }
  // The first word, the space after a link, and a point outside the label hit nothing.
  const Rect terms = layout->LinkRegions(0).front();
  EXPECT_EQ(label->FindLinkAt(layout->glyphs[0].cell.Center()), -1);
  // Two pixels past the link is inside the space that follows it, which does not belong to the
  // link.
  EXPECT_EQ(label->FindLinkAt({terms.XMax() + 2, terms.Center().y}), -1);
  EXPECT_EQ(label->FindLinkAt({terms.Center().x, terms.y - 5}), -1);

  // A hovered link is painted, through relayouts, until cleared.
  const Color authored = layout->glyphs[layout->links[0].first].color;
  label->SetLinkColor(0, Color::Red());
  // Changing the text forces a new layout. The link colour has to be kept apart from the glyphs,
  // or it would be lost with the old ones.
  label->text += " ";
  EXPECT_EQ(label->Layout()->glyphs[layout->links[0].first].color, Color::Red());
  EXPECT_EQ(label->Layout()->glyphs[0].color, authored);
  label->ClearLinkColor(0);
  EXPECT_EQ(label->Layout()->glyphs[layout->links[0].first].color, authored);

  // Moving the label moves its links with it.
  label->Owner().GetComponent<RectTransform>()->anchoredPosition += Vector2{0, 50};
  // The label moved up by 50, more than the height of its one line, so the old spot is now empty
  // and the link is found 50 higher.
  EXPECT_EQ(label->FindLinkAt(terms.Center()), -1);
  EXPECT_EQ(label->FindLinkAt(terms.Center() + Vector2{0, 50}), 0);
}

TEST_F(TextLayoutTest, ALinkBrokenOverTwoLinesIsHitOnBoth) {
  Text* label = MakeLabel("<link=privacy>privacy policy</link>", {1000, 200});
  // Measured while everything is still on one line: glyph 7 is the space after "privacy", so this
  // is the width of the first word with its space.
  const float firstWord = label->Layout()->glyphs[7].cell.XMax() - label->Layout()->glyphs[0].cell.x;
  label->Owner().GetComponent<RectTransform>()->sizeDelta.x = firstWord + 2;  // "privacy " fits, no more
  const TextLayout* layout = label->Layout();
  ASSERT_EQ(layout->lines.size(), 2u);
  // A link gives one rectangle per line it touches, from the top down. One box around both would
  // also cover the empty room beside the shorter part.
  const std::vector<Rect> regions = layout->LinkRegions(0);
  ASSERT_EQ(regions.size(), 2u);
  EXPECT_GT(regions[0].y, regions[1].y) << "the second part is on the line below";
  for (const Rect& region : regions) EXPECT_EQ(label->FindLinkAt(region.Center()), 0);
  EXPECT_EQ(label->FindLinkAt({regions[1].XMax() + 2, regions[1].Center().y}), -1);
}

TEST_F(TextLayoutTest, AMissingFontIsReportedOnceWithThePathsLookedAt) {
  // A library of its own, so that changing the search folders does not touch the fonts the runtime
  // uses.
  FontLibrary fonts;
  fonts.SetFolders({"/nonexistent/fonts"});
  EXPECT_EQ(fonts.Get("DejaVuSans"), nullptr);
  EXPECT_NE(fonts.LastError().find("/nonexistent/fonts/DejaVuSans.ttf"), std::string::npos)
      << fonts.LastError();
  EXPECT_NE(fonts.LastError().find("fonts-dejavu-core"), std::string::npos);

  LogCapture log(runtime.Log());
  Text* label = MakeLabel("x", {100, 100});
  label->font = "NoSuchFont";
  EXPECT_EQ(label->Layout(), nullptr);
  // With no layout there are no links either, so the lookup answers -1 instead of failing.
  EXPECT_EQ(label->FindLinkAt({0, 0}), -1);
  EXPECT_EQ(label->Layout(), nullptr);
  EXPECT_EQ(log.Count(LogType::Error), 1u) << "one line, not one per frame";
  EXPECT_NE(log.Entries().front().text.find(FontLibrary::SystemFolder + std::string("/NoSuchFont.ttf")),
            std::string::npos);
}

TEST_F(TextLayoutTest, AFileThatIsNoFontIsRefused) {
  std::string error;
  // Failure is a null result, with the reason written to the string passed in. TAMO_SOURCE_DIR
  // must be a string literal, as it is joined to the path at compile time.
  EXPECT_EQ(Font::Load(TAMO_SOURCE_DIR "/README.md", error), nullptr);
  EXPECT_NE(error.find("README.md"), std::string::npos) << error;
}

}  // namespace
}  // namespace tamo::engine::testing
