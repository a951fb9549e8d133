/*
 * Caches a label's layout under a key of the inputs it was made from and rebuilds it when the key
 * differs or a link colour is cleared. Link colours are painted onto the finished glyphs, so
 * setting one needs no new layout.
 */
#include "engine/ui/Text.h"

#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace tamo::engine {

Text::Key Text::CurrentKey() const {
  Key key{text, font, richText, wrap, static_cast<float>(fontSize), lineSpacing, 1, color, alignment, {}};
  if (const auto* rect = Owner().GetComponent<RectTransform>()) {
    const RectTransform::Frame frame = rect->OwnFrame();
    key.rect = frame.rect;
    key.scale = frame.scale.y;  // a stretched label's glyphs follow its height
  }
  return key;
}

const TextLayout* Text::Layout() {
  Key key = CurrentKey();
  if (_laidOut && key == _key) return &_layout;
  FontLibrary& fonts = Ui(runtime()).Fonts();
  const TextFonts faces{fonts.Get(font), fonts.GetBold(font)};
  // The key and flag are left as they were, so the next call looks the font up again.
  if (!faces.regular) return nullptr;
  TextSettings settings{key.rect, key.fontSize, key.scale, color, alignment, wrap, lineSpacing};
  _layout = LayOutText(richText ? ParseRichText(text) : PlainText(text), settings, faces);
  _key = std::move(key);
  _laidOut = true;
  // Fresh glyphs carry the authored colours, so the link colours must be put back after each
  // rebuild.
  PaintLinks();
  return &_layout;
}

void Text::PaintLinks() {
  if (_linkColors.empty()) return;
  for (LaidGlyph& glyph : _layout.glyphs)
    if (auto found = _linkColors.find(glyph.link); found != _linkColors.end()) glyph.color = found->second;
}

void Text::SetLinkColor(int link, Color linkColor) {
  _linkColors[link] = linkColor;
  PaintLinks();
}

void Text::ClearLinkColor(int link) {
  if (_linkColors.erase(link)) _laidOut = false;  // the next layout brings back the authored colours
}

int Text::FindLinkAt(Vector2 screenPoint) {
  const TextLayout* layout = Layout();
  return layout ? layout->LinkAt(screenPoint) : -1;
}

}  // namespace tamo::engine
