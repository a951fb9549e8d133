/*
 * Writes a room's number on its label once, from a routine that checks each frame until the room
 * manager exists.
 */
#include "game/gui/hud/RoomNumberLabel.h"

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/match/RoomManager.h"

namespace tamo::UGUI {

void RoomNumberLabel::Start() {
  // An authored label is kept; the search runs only when none was assigned.
  if (!_textMeshPro) _textMeshPro = Owner().GetComponentInChildren<engine::Text>(true);
  runtime().StartRoutine(ShowWhenKnown(), engine::Segment::Update, &Owner());
}

engine::Routine RoomNumberLabel::ShowWhenKnown() {
  while (!RoomManager::Instance(runtime())) co_await engine::NextFrame();
  const int index = RoomManager::Instance(runtime())->currentRoomIndex.Get();
  if (index == 1) {
    Owner().SetActive(false);
    co_return;
  }
  // The index counts the start room as 1, so index 4 reads "Room 3".
  if (engine::Text* text = _textMeshPro.Get()) text->text = fmt::format("Room {}", index - 1);
}

}  // namespace tamo::UGUI
