#include "engine/render/UiDrawer.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRaycast.h"

namespace tamo::engine {

namespace {

Color Faded(Color color, float alpha) { return {color.r, color.g, color.b, color.a * alpha}; }

SpriteQuad RectQuad(const Rect& rect, UvRect uv, Color color) {
  return {rect.Center(), rect.Size(), 0, uv, color};
}

// The part of an image its fill shows. The sweeps are drawn as a cut along their first
// edge: the bar still shrinks with the amount.
Rect FilledRect(const Image& image, Rect rect) {
  float amount = image.FillAmount();
  bool horizontal = image.fillMethod == Image::FillMethod::Horizontal;
  if (horizontal) {
    float width = rect.width * amount;
    if (image.fillOrigin == 1) rect.x += rect.width - width;
    rect.width = width;
  } else {
    float height = rect.height * amount;
    if (image.fillOrigin == 1) rect.y += rect.height - height;
    rect.height = height;
  }
  return rect;
}

}  // namespace

UiDrawer::UiDrawer(RenderBackend& backend) : _backend(backend) {}

void UiDrawer::Draw(Runtime& runtime, FrameBuilder& frame) {
  if (_atlas == 0) {
    _atlas = _backend.CreateAtlas(_fonts.Image());
    _fonts.MarkUploaded();
  }
  int layer = RenderLayer::Ui - 1;
  const Canvas* canvas = nullptr;
  for (const DrawItem& item : CollectDrawOrder(runtime)) {
    // World-space canvases live in the world's units; the screen's UI is what is drawn here.
    if (item.canvas && item.canvas->renderMode == Canvas::RenderMode::WorldSpace) continue;
    if (item.canvas != canvas) {
      canvas = item.canvas;
      ++layer;
    }
    if (item.alpha <= 0) continue;
    auto* transform = item.graphic->Owner().GetComponent<RectTransform>();
    if (!transform) continue;
    if (auto* image = dynamic_cast<Image*>(item.graphic)) {
      Rect rect = FilledRect(*image, transform->ScreenRect());
      if (rect.width > 0 && rect.height > 0)
        frame.Add(layer, _atlas, RectQuad(rect, _fonts.White(), Faded(image->color, item.alpha)));
    } else if (auto* text = dynamic_cast<Text*>(item.graphic)) {
      const TextLayout* laid = text->Layout();
      if (!laid) continue;
      for (const LaidGlyph& glyph : laid->glyphs) {
        if (!glyph.visible || !glyph.font) continue;
        std::optional<UvRect> uv = _fonts.Glyph(*glyph.font, glyph.codepoint);
        if (uv) frame.Add(layer, _atlas, RectQuad(glyph.quad, *uv, Faded(glyph.color, item.alpha)));
      }
    }
  }
  if (_fonts.Dirty()) {
    _backend.UpdateAtlas(_atlas, _fonts.Image());
    _fonts.MarkUploaded();
  }
}

}  // namespace tamo::engine
