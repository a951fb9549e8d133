/*
 * Stores a message's text and copies it to the label found in Awake; without a label it is only
 * stored.
 */
#include "game/gui/GuiMessageBase.h"

#include "engine/scene/SceneObject.h"

namespace tamo::UGUI {

void GuiMessageBase::Awake() { _myText = Owner().GetComponent<engine::Text>(); }

void GuiMessageBase::SetContent(std::string content) {
  myContent = std::move(content);
  if (engine::Text* text = _myText.Get()) text->text = myContent;
}

}  // namespace tamo::UGUI
