#pragma once

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerEvents.h"

namespace tamo::engine {
class Text;
}  // namespace tamo::engine

namespace tamo::UGUI {

// Makes the links of a rich-text label (<link=address>...</link>) work: the link under the
// mouse is coloured while hovered, and a click opens its address through the platform's
// link opener, which takes only http, https and mailto links and never runs a shell.
class HyperlinkOpener : public engine::Behaviour, public engine::PointerClickHandler {
 public:
  bool OnHoverColorChange = true;
  engine::Color HoverColor{60.f / 255, 120.f / 255, 1, 1};

  bool isLinkHighlighted() const { return _currentLink != -1; }
  int CurrentLink() const { return _currentLink; }

  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnPointerClick(engine::PointerEvent& event) override;

 private:
  void Restore();

  engine::Ref<engine::Text> _textMeshPro;
  int _currentLink = -1;
};

}  // namespace tamo::UGUI
