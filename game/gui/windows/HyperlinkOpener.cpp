/*
 * Follows the link under the mouse and opens a link when it is clicked. LateUpdate compares the
 * link found this frame with the index kept in _currentLink, where -1 means none, and touches
 * colours only when the two differ. A click looks its link up afresh from the event's position, so
 * it does not depend on hovering.
 */
#include "game/gui/windows/HyperlinkOpener.h"

#include <fmt/format.h>

#include "engine/core/LogSink.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/core/Debug.h"

namespace tamo::UGUI {

void HyperlinkOpener::Awake() {
  _textMeshPro = Owner().GetComponent<engine::Text>();
  // Clicks reach the label only when it takes pointers.
  if (engine::Text* text = _textMeshPro.Get()) text->raycastTarget = true;
}

void HyperlinkOpener::LateUpdate() {
  engine::Text* text = _textMeshPro.Get();
  if (!text) return;
  engine::Vector2 pointer;
  // Stays -1 when there is no mouse position or the pointer is outside the rectangle, which ends
  // the hover below.
  int under = -1;
  if (engine::Ui(runtime()).PointerPosition(engine::PointerEvent::Mouse, pointer)) {
    auto* rect = Owner().GetComponent<engine::RectTransform>();
    if (rect && rect->Contains(pointer)) under = text->FindLinkAt(pointer);
  }
  // The old link is restored before the new one is coloured: moving from link 0 to link 1 clears 0
  // first, since only one index is remembered.
  if (_currentLink != -1 && _currentLink != under) Restore();
  if (under != -1 && under != _currentLink) {
    // The index is kept even with colouring off, so isLinkHighlighted still reports the hover.
    _currentLink = under;
    if (OnHoverColorChange) text->SetLinkColor(under, HoverColor);
  }
}

void HyperlinkOpener::OnDisable() { Restore(); }

void HyperlinkOpener::Restore() {
  if (engine::Text* text = _textMeshPro.Get(); text && _currentLink != -1) text->ClearLinkColor(_currentLink);
  // Reset even when the label is gone, so no stale index remains.
  _currentLink = -1;
}

void HyperlinkOpener::OnPointerClick(engine::PointerEvent& event) {
  engine::Text* text = _textMeshPro.Get();
  const engine::TextLayout* layout = text ? text->Layout() : nullptr;
  const int link = text ? text->FindLinkAt(event.position) : -1;
  if (!layout || link < 0 || static_cast<size_t>(link) >= layout->links.size()) return;
  const std::string& id = layout->links[static_cast<size_t>(link)].id;
  const std::string shown = static_cast<size_t>(link) < layout->linkTexts.size()
                                ? layout->linkTexts[static_cast<size_t>(link)]
                                : "";
  Debug::Log(runtime(), fmt::format("id: {}, text: {}", engine::OutsideText(id), engine::OutsideText(shown)));
  runtime().Device().OpenURL(id);
}

}  // namespace tamo::UGUI
