#pragma once

#include "engine/core/Object.h"
#include "game/gui/GuiPanelBase.h"

namespace tamo::engine {
class SceneObject;
class Text;
}  // namespace tamo::engine

namespace tamo::UGUI {

// The end of a match: the room reached out of the match's rooms, and the player's best
// progress ("HighestRoom") raised when this match went further.
class ResultWindow : public GuiWindowBase {
 public:
  engine::Ref<engine::Text> ChapterNameText, RoomNumberText;
  engine::Ref<engine::SceneObject> InfoTextArea;
  engine::Ref<engine::Text> InfoText;

  void OnEnable() override;
};

}  // namespace tamo::UGUI
