// The match's moves between rooms and its event broadcasts.
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/net/NetworkManager.h"
#include "engine/scene/Transform.h"
#include "game/core/Debug.h"
#include "game/core/GameEvent.h"
#include "game/match/MatchManager.h"
#include "game/match/MatchManagerPlayerCalls.h"
#include "game/player/PlayerController.h"

namespace tamo {

using engine::Runtime;

void MatchManager::TeleportToNextRoom() {
  if (!ServerOnly("void MatchManager::TeleportToNextRoom()")) return;
  // The flags go up before the moves because SendPlayersToNextStart clears the flag of a player it
  // could not send; in the other order that clearing would be overwritten.
  SetPlayerNotReadyToAll(true);
  SendPlayersToNextStart(true);
}

void MatchManager::MoveClientsToNextRoom() {
  if (!ServerOnly("void MatchManager::MoveClientsToNextRoom()")) return;
  // Raises no not-ready flags itself, though a move that can't be sent still clears that player's
  // flag.
  SendPlayersToNextStart(false);
}

void MatchManager::SendPlayersToNextStart(bool teleport) {
  engine::NetworkManager* manager = runtime().FindObjectOfType<engine::NetworkManager>();
  // Walks a copy, so a change to activePlayers during the calls below can't invalidate the loop.
  std::vector<engine::Ref<PlayerController>> active = activePlayers;
  for (const auto& handle : active) {
    PlayerController* player = handle.Get();
    if (!player) continue;
    engine::Transform* start = manager ? manager->GetStartPosition() : nullptr;
    bool sent = false;
    if (start) {
      engine::Vector3 position = start->Position();
      sent = teleport ? matchcalls::TeleportTo(*player, position) : matchcalls::MoveTo(*player, position);
    }
    if (sent) continue;
    // Nobody will report back from a move that never went out; waiting for it would hold
    // the room for good.
    Debug::LogError(
        runtime(), std::string(start ? "No client to send " : "No start position for ") + player->Describe());
    // With three active players flagged by a teleport and one lacking a connection, this clears
    // that one and leaves two to wait for.
    SetPlayerNotReadyState(player, false);
  }
}

void MatchManager::RpcGameEventClient(std::string eventName) {
  GameEvent::TriggerEvent(runtime(), eventName);
}

void MatchManager::RpcGameEventTextClient(std::string eventName, std::string text) {
  // The payload is a std::string inside the std::any, so a listener must cast to exactly that
  // type.
  GameEvent::TriggerEvent(runtime(), eventName, std::any(text));
}

}  // namespace tamo
