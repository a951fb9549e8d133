#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace tamo::engine {

// How one character of a label is drawn, from the tags around it.
struct TextStyle {
  enum class SizeKind { Base, Percent, Absolute };

  bool bold = false;
  bool hasColor = false;  // otherwise the label's own colour
  Color color;
  SizeKind sizeKind = SizeKind::Base;
  float size = 100;  // percent of the label's size, or canvas units
  int link = -1;     // index into ParsedText::links

  float Resolve(float baseSize) const {
    switch (sizeKind) {
      case SizeKind::Percent:
        return baseSize * size / 100;
      case SizeKind::Absolute:
        return size;
      case SizeKind::Base:
        break;
    }
    return baseSize;
  }
};

struct TextLink {
  std::string id;
  size_t first = 0;  // character index of its first character
  size_t count = 0;
};

// A label's characters with one style each and the links among them.
struct ParsedText {
  std::u32string chars;
  std::vector<TextStyle> styles;
  std::vector<TextLink> links;

  std::string LinkText(size_t link) const;
};

// Reads the markup labels understand: <b>, <color=red|#RGB(A)|#RRGGBB(AA)>, <size=150%>,
// <size=N>, <link=id> (each closed by its </...>) and <noparse>...</noparse>. Anything
// else that looks like a tag — unknown names, bad values, a closing tag with nothing
// open, a '<' without its '>' — stays in the text as it was typed. Tags left open run
// to the end.
ParsedText ParseRichText(std::string_view text);
// The text as it stands, no tag read.
ParsedText PlainText(std::string_view text);
// Text from outside (a player's name, a peer's message) made safe to put into markup:
// it shows exactly as given and opens no tag.
std::string EscapeRichText(std::string_view text);

}  // namespace tamo::engine
