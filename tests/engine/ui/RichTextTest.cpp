/*
 * Checks that ParseRichText turns markup into visible characters with one style for each, plus a
 * list of links, and that EscapeRichText makes foreign text harmless to that parser. Two helpers
 * flatten a parse result into strings, one for the characters and one for the styles, so that a
 * whole case fits on a line. Markup that is not understood has to stay visible as typed, not
 * vanish or fail.
 */
#include <gtest/gtest.h>

#include "engine/ui/RichText.h"
#include "engine/ui/Utf8.h"

namespace tamo::engine::testing {
namespace {

// Encodes the parsed code points as UTF-8 again so that they compare directly with a literal.
std::string Shown(const ParsedText& parsed) { return EncodeUtf8(parsed.chars); }

// The characters of the text written as "x" plain, "B" bold, "C" coloured, "S" sized,
// "L" in a link (the strongest mark wins: L, then S, C, B).
std::string Marks(const ParsedText& parsed) {
  std::string marks;
  // Styles run parallel to the characters, so the result has one letter per shown character and
  // tags add none.
  for (const TextStyle& s : parsed.styles)
    marks += s.link >= 0                               ? 'L'
             : s.sizeKind != TextStyle::SizeKind::Base ? 'S'
             : s.hasColor                              ? 'C'
             : s.bold                                  ? 'B'
                                                       : 'x';
  return marks;
}

TEST(RichTextTest, TagsTheGameUsesStyleTheirCharacters) {
  struct Case {
    const char* markup;
    const char* shown;
    const char* marks;
  } cases[] = {
      {"plain", "plain", "xxxxx"},
      {"a<b>bc</b>d", "abcd", "xBBx"},
      {"<color=red>R</color>x", "Rx", "Cx"},
      {"<color=#00FF0080>g</color>", "g", "C"},
      {"<color=\"#0F0\">g</color>", "g", "C"},
      {"<size=150%>big</size>", "big", "SSS"},
      {"<size=40>big</size>", "big", "SSS"},
      {"go <link=https://example.com>here</link>!", "go here!", "xxxLLLLx"},
      {"<b>bold <color=blue>both</b> plain", "bold both plain",
       "BBBBBCCCCxxxxxx"},  // </b> closes the colour too
      {"<b>left open", "left open", "BBBBBBBBB"},
      {"<noparse><b></noparse>", "<b>", "xxx"},
  };
  for (const Case& c : cases) {
    const ParsedText parsed = ParseRichText(c.markup);
    EXPECT_EQ(Shown(parsed), c.shown) << c.markup;
    EXPECT_EQ(Marks(parsed), c.marks) << c.markup;
  }
}

TEST(RichTextTest, MalformedMarkupStaysInTheTextAsTyped) {
  const char* cases[] = {
      "a < b",      "x<b",         "<>",           "</b>closed nothing", "<color=nope>x", "<color=#12>x",
      "<size=-3>x", "<size=abc>x", "<size=1e40>x", "<link=>x",           "<unknown>x",    "<b x>y",
      "<<b>",       "<b",          "\xff<b>\xc0",
  };
  for (const char* markup : cases) {
    const ParsedText parsed = ParseRichText(markup);
    // Any code that walks characters and styles with one index depends on the two being equally
    // long, even for broken input.
    EXPECT_EQ(parsed.chars.size(), parsed.styles.size()) << markup;
    EXPECT_TRUE(parsed.links.empty()) << markup;
  }
  // Everything that is not a whole, known tag reads back unchanged.
  EXPECT_EQ(Shown(ParseRichText("a < b")), "a < b");
  EXPECT_EQ(Shown(ParseRichText("</b>closed nothing")), "</b>closed nothing");
  EXPECT_EQ(Shown(ParseRichText("<color=nope>x")), "<color=nope>x");
  // 1e40 is a well-formed number but larger than a float can hold, so the tag is refused like any
  // other bad size.
  EXPECT_EQ(Shown(ParseRichText("<size=1e40>x")), "<size=1e40>x");
  EXPECT_EQ(Shown(ParseRichText("<unknown>x")), "<unknown>x");
  // The first '<' meets another '<' before any '>', so it stays as text, and reading starts again
  // at the second one, which opens a real tag.
  EXPECT_EQ(Shown(ParseRichText("<<b>x")), "<x");
  EXPECT_EQ(Marks(ParseRichText("<<b>x")), "xB");
  EXPECT_EQ(Shown(ParseRichText("\xff<b>\xc0")), "\xEF\xBF\xBD\xEF\xBF\xBD") << "bad bytes show as U+FFFD";
  // A long run of '<' without '>' is read in one pass, not one scan per '<'.
  EXPECT_EQ(ParseRichText(std::string(100000, '<')).chars.size(), 100000u);
}

TEST(RichTextTest, LinksKnowTheirIdAndText) {
  const ParsedText parsed =
      ParseRichText("Read <link=\"tos\">the <b>terms</b></link> or <link=privacy>this</link>");
  ASSERT_EQ(parsed.links.size(), 2u);
  EXPECT_EQ(parsed.links[0].id, "tos");
  EXPECT_EQ(parsed.LinkText(0), "the terms");
  EXPECT_EQ(parsed.links[1].id, "privacy");
  EXPECT_EQ(parsed.LinkText(1), "this");
  // An index past the last link gives an empty string instead of reading out of range.
  EXPECT_EQ(parsed.LinkText(7), "");
  // Link positions count shown characters, not markup: "the " takes four, so first + 4 is the 't'
  // of "terms".
  EXPECT_TRUE(parsed.styles[parsed.links[0].first + 4].bold) << "styles inside a link still apply";
}

TEST(RichTextTest, EscapedTextFromOutsideShowsExactlyAndOpensNoTag) {
  // The second name tries to close a <noparse> wrapper from inside, and the first would end the
  // bold set around it if its </b> were read as a tag.
  const char* names[] = {"<b>Bob</b>", "</noparse><color=red>x", "<link=evil>click</link>", "a<<>>b",
                         "plain"};
  for (const char* name : names) {
    const ParsedText parsed = ParseRichText("Player: <b>" + EscapeRichText(name) + "</b>");
    EXPECT_EQ(Shown(parsed), std::string("Player: ") + name) << name;
    EXPECT_TRUE(parsed.links.empty()) << name;
    // "Player: " is 8 characters long, so index 8 is the first one of the name. From there on the
    // outer bold must hold to the end.
    for (size_t i = 8; i < parsed.styles.size(); ++i) {
      EXPECT_TRUE(parsed.styles[i].bold) << name << " at " << i;
      EXPECT_FALSE(parsed.styles[i].hasColor) << name << " at " << i;
    }
  }
}

}  // namespace
}  // namespace tamo::engine::testing
