#include "game/gui/windows/ResultWindow.h"

#include "engine/core/Runtime.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/ui/Text.h"
#include "game/match/RoomManager.h"
#include "game/settings/PreferencesKeys.h"

namespace tamo::UGUI {

void ResultWindow::OnEnable() {
  GuiWindowBase::OnEnable();
  RoomManager* rooms = RoomManager::Instance(runtime());
  if (!rooms) return;
  const int room = rooms->currentRoomIndex.Get();
  // The start room is not counted: the rooms fought are the ones after it. The total is
  // the match's own (a short match stops before the end of the drawn sequence).
  if (engine::Text* number = RoomNumberText.Get())
    number->text =
        std::to_string(room - 1) + "<size=50%>/" + std::to_string(rooms->LastRoomIndex() - 1) + "</size>";

  engine::PreferencesStore& prefs = runtime().Prefs();
  const int reached = room - 1;
  if (ReadInt(prefs, PreferencesKeys::HighestRoom) < reached) {
    prefs.SetInt(PreferencesKeys::HighestRoom.name, reached);
    prefs.Save();
  }

  if (engine::Text* info = InfoText.Get()) {
    const int percent = 3 * room + runtime().Rng().Range(0, 6) - 3;
    info->text = "Congratulations! You beat <color=orange>" + std::to_string(percent) +
                 " % </color> of players in the world!";
  }
}

}  // namespace tamo::UGUI
