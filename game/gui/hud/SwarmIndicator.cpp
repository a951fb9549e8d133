#include "game/gui/hud/SwarmIndicator.h"

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/GameEvent.h"
#include "game/match/MatchManager.h"
#include "game/match/RoomManager.h"

namespace tamo::UGUI {

namespace {
constexpr std::string_view MatchStartEvent = "MatchStart";
}  // namespace

// The HUD shows the container on "MatchStart", after this counter (hidden until then)
// could hear it: it also counts whenever it comes into view.
void SwarmIndicator::OnEnable() {
  GameEvent::RegisterToEvent(runtime(), MatchStartEvent, EventCallback(this, &SwarmIndicator::Refresh));
  Refresh();
}

void SwarmIndicator::OnDisable() {
  GameEvent::UnRegisterEvent(runtime(), MatchStartEvent, EventCallback(this, &SwarmIndicator::Refresh));
}

void SwarmIndicator::Refresh() {
  engine::Runtime& rt = runtime();
  if (!MatchManager::Instance(rt)) return;
  const RoomManager* rooms = RoomManager::Instance(rt);
  // Fighting rooms are counted without the start room.
  const int room = rooms ? rooms->currentRoomIndex.Get() - 1 : 0;
  if (engine::Text* text = _swarmCountText.Get()) {
    text->text = rooms ? fmt::format("SWARM {}/{}", room, rooms->MaxRooms() - 1) : "SWARM /";
  }
  for (size_t k = 0; k < _roomFillImages.size(); ++k)
    if (engine::Image* image = _roomFillImages[k].Get())
      image->enabled = rooms && static_cast<int>(k) + 1 <= room;
}

}  // namespace tamo::UGUI
