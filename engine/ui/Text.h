#pragma once

#include <map>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace tamo::engine {

// A UI label. With richText on, the size, colour, bold and link tags inside `text` are
// read (see RichText.h); off, the text shows as it stands. The layout is made in the
// object's rectangle with the named font and kept until something it depends on changes.
class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 14;  // canvas units
  bool richText = true;
  std::string font = "DejaVuSans";
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;
  float lineSpacing = 1;

  Text() { raycastTarget = false; }

  // The laid-out text, or null when the font cannot be found (reported in the log).
  const TextLayout* Layout();
  // The link under this screen point, or -1.
  int FindLinkAt(Vector2 screenPoint);
  // Draws a link's characters in this colour (a hovered link) until cleared, across
  // changes of the layout.
  void SetLinkColor(int link, Color linkColor);
  void ClearLinkColor(int link);

 private:
  struct Key {
    std::string text, font;
    bool richText = true, wrap = true;
    float fontSize = 0, lineSpacing = 0, scale = 0;
    Color color;
    TextAnchor alignment = TextAnchor::UpperLeft;
    Rect rect;
    bool operator==(const Key&) const = default;
  };
  Key CurrentKey() const;
  void PaintLinks();

  bool _laidOut = false;
  Key _key;
  TextLayout _layout;
  std::map<int, Color> _linkColors;
};

}  // namespace tamo::engine
