// The match's sequence of rooms on the server: the room start, the room end with its
// message, the wait for every client, the next room and the restart after a victory.
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/net/NetworkGuards.h"
#include "engine/net/NetworkManager.h"
#include "game/analytics/AnalyticsGate.h"
#include "game/core/Debug.h"
#include "game/core/GameEvent.h"
#include "game/gui/GuiPort.h"
#include "game/gui/RoomUITransition.h"
#include "game/match/MatchManager.h"
#include "game/match/RoomManager.h"
#include "game/match/TamoNetworkManager.h"
#include "game/player/PlayerController.h"

namespace tamo {
namespace {

constexpr const char* kMatchStartTag = "MatchStart";
constexpr const char* kMatchEndTag = "MatchEnd";
constexpr const char* kTransitionTag = "ServerTransitionToNextRoom";
constexpr const char* kEndMessageTemplate = "MatchEndMessage";

const char* EndMessageText(MatchManager::MatchResult result) {
  switch (result) {
    case MatchManager::MatchResult::ROOMVICTORY:
      return "ROOM CLEARED";
    case MatchManager::MatchResult::DEFEAT:
      return "YOU DIED";
    case MatchManager::MatchResult::VICTORY:
      return "VICTORY";
    default:
      return "";
  }
}

}  // namespace

// --- events ---------------------------------------------------------------------------

// The broadcast runs in place on the host's own client, so the host hears the event once;
// a server without a client of its own raises it itself.
void MatchManager::RaiseEverywhere(const std::string& eventName) {
  if (!IsClient()) GameEvent::TriggerEvent(runtime(), eventName);
  RpcGameEvent(eventName);
}

void MatchManager::RaiseEverywhere(const std::string& eventName, const std::string& text) {
  if (!IsClient()) GameEvent::TriggerEvent(runtime(), eventName, std::any(text));
  RpcGameEventText(eventName, text);
}

void MatchManager::RpcOpenTopBarrierClient() { GameEvent::TriggerEvent(runtime(), "OpenTopBarrier"); }

// --- scene loads and the room start -----------------------------------------------------

void MatchManager::OnSceneLoaded(const std::any& obj) {
  if (!IsServer()) return;
  const std::string* name = std::any_cast<std::string>(&obj);
  RoomManager* rooms = RoomManager::Instance(runtime());
  if (!name || name->empty() || !rooms || !rooms->IsRoomScene(*name)) return;
  // A client joining mid-match makes the network manager announce the room once more. The
  // room in play goes on as it is: a fight is not started over, a cleared room is not
  // cleared again, a finished match stays finished. The joiner simply enters it.
  if (*name == _roomInPlay) {
    Debug::Log(runtime(), "A player joins room " + *name + " in play");
    return;
  }
  _roomInPlay = *name;
  if (*name == rooms->firstScene.Get()) return MatchStart();
  engine::RoutineOptions options;
  options.segment = engine::Segment::Update;
  options.tag = kTransitionTag;
  options.boundTo = &Owner();
  // It also ends with the local player's object, where there is one.
  engine::ObjectRef local;
  if (PlayerController* player = PlayerController::Instance(runtime())) local = &player->Owner();
  runtime().Routines().Start(ServerTransitionToNextRoom(local), options);
}

void MatchManager::MatchStart() {
  if (!ServerOnly("void MatchManager::MatchStart()")) return;
  if (matchStarted.Get() || _matchStartHandle.IsRunning()) return;
  engine::RoutineOptions options;
  options.segment = engine::Segment::Update;
  options.tag = kMatchStartTag;
  options.boundTo = &Owner();
  _matchStartHandle = runtime().Routines().Start(RoomStartRoutine(), options);
}

engine::Routine MatchManager::WaitForReady() {
  // A device that never reports (hung, or a modified client) would hold every player here
  // for good; after the time-out the match goes on without waiting for it.
  engine::Runtime& rt = runtime();
  const double until = rt.Clock().UnscaledTime() + ReadyTimeout;
  co_await engine::Until(
      [this, &rt, until] { return !AreClientsNotReady() || rt.Clock().UnscaledTime() >= until; });
  if (AreClientsNotReady()) StopWaitingForReady();
}

void MatchManager::StopWaitingForReady() {
  for (const auto& handle : activePlayers) {
    const int index = RecordIndex(handle);
    if (index < 0 || !players[index].notReady) continue;
    // A line of its own, without a stack: it names a peer's fault, not ours.
    Debug::LogError(
        runtime(),
        fmt::format("Player {} has not reported ready in {} s: the room goes on without waiting for it",
                    players[index].playerID, ReadyTimeout),
        1);
    players[index].notReady = false;
  }
}

engine::Routine MatchManager::RoomStartRoutine() {
  engine::Runtime& rt = runtime();
  RoomManager* rooms = RoomManager::Instance(rt);
  const bool startRoom = rooms && rooms->isStartRoom();
  if (startRoom) {
    PauseGame(true);
    SetCeaseFire(true);
  }
  RaiseEverywhere("Register Start Positions", rooms ? rooms->currentRoom() : std::string());
  if (!startRoom)
    RaiseEverywhere("UnRegister Start Positions", rooms ? rooms->previousRoom.Get() : std::string());
  co_await engine::Until([&rt] {
    engine::NetworkManager* manager = rt.FindObjectOfType<engine::NetworkManager>();
    return manager && !manager->startPositions().empty();
  });

  SetPlayerNotReadyToAll(true);
  TeleportToNextRoom();
  co_await WaitForReady();
  RpcGameEvent("move_camera_to_new_scene");
  co_await engine::Seconds(0.5);

  if (startRoom) {
    GuiPort::Of(rt).HideLoadingScreen();
    CheckLevelUpForAllPlayers();
    co_await WaitForReady();
  } else {
    SetPlayerNotReadyToAll(true);
    RpcGameEvent("fadeout_room_transition_screen");
    co_await WaitForReady();
    CheckLevelUpForAllPlayers();
    co_await WaitForReady();
  }

  PauseGame(false);
  matchResult = MatchResult::NONE;
  matchStarted = true;
  _roomEnded = false;
  SetCeaseFire(false);
  GuiPort::Of(rt).ShowGoToNextScreen(false);
  RaiseEverywhere("MatchStart");
  UnloadLeftRooms();
}

void MatchManager::UnloadLeftRooms() {
  RoomManager* rooms = RoomManager::Instance(runtime());
  if (!rooms) return;
  for (const std::string& room : rooms->_SyncRoomList.Items()) {
    if (!IsLeftBehind(*rooms, room) || !runtime().Scenes().GetSceneByName(room)) continue;
    if (!IsClient()) UnloadRoomHere(room);
    RpcUnloadRoom(room);
  }
}

// Not the current room, nor the one before it (whose barrier "OpenTopBarrier" opens).
bool MatchManager::IsLeftBehind(const RoomManager& rooms, const std::string& room) {
  return room != rooms.currentRoom() && room != rooms.previousRoom.Get();
}

void MatchManager::RpcUnloadRoomClient(std::string sceneName) {
  RoomManager* rooms = RoomManager::Instance(runtime());
  // Only a room of this match, and never one the players are in or have just left.
  if (!rooms || !rooms->IsRoomScene(sceneName) || !IsLeftBehind(*rooms, sceneName)) return;
  UnloadRoomHere(sceneName);
}

void MatchManager::UnloadRoomHere(const std::string& sceneName) {
  const engine::Scene* scene = runtime().Scenes().GetSceneByName(sceneName);
  if (scene && scene->isLoaded) runtime().Scenes().UnloadSceneAsync(sceneName);
}

// --- the room end -------------------------------------------------------------------------

void MatchManager::MatchEnd() {
  if (!IsServer()) return;
  engine::Scheduler& routines = runtime().Routines();
  // One end per room: a second would send the end messages again and, after a cleared
  // room, move on to the room after next.
  if (_roomEnded || routines.IsTagRunning(kMatchEndTag)) {
    Debug::LogError(runtime(), "MatchEnd: the room has already ended; this end is ignored");
    return;
  }
  _roomEnded = true;
  engine::RoutineOptions options;
  options.segment = engine::Segment::RealtimeUpdate;
  options.tag = kMatchEndTag;
  options.boundTo = &Owner();
  routines.Start(RoomEndRoutine(), options);
}

engine::Routine MatchManager::RoomEndRoutine() {
  if (!IsServer()) co_return;
  engine::Runtime& rt = runtime();
  const MatchResult result = matchResult.Get();
  GameEvent::TriggerEvent(rt, "MatchEnd", std::any(result));
  RpcGameEvent("MatchEnd");
  roomEndTime = static_cast<float>(rt.Clock().UnscaledTime());
  RoomManager* rooms = RoomManager::Instance(rt);
  RpcMatchEndClient(static_cast<int>(result), rooms && rooms->currentRoomIndex.Get() == 1);
  SetCeaseFire(true);
  matchStarted = false;

  if (result == MatchResult::DEFEAT || result == MatchResult::VICTORY) {
    co_await engine::Seconds(_victoryMessageShowDuration + _victoryMessageShowDelay);
    // The call is a broadcast to every client: made on one player's object, each client
    // opens its results window once (on every object, it would open once per player).
    for (const auto& handle : activePlayers)
      if (PlayerController* player = handle.Get()) {
        player->RpcOpenWindow("ResultWindow");
        break;
      }
    co_return;
  }
  if (result != MatchResult::ROOMVICTORY) co_return;
  SetPlayerNotReadyToAll(true);
  co_await WaitForReady();
  LoadNextScene();
}

void MatchManager::RpcMatchEndClientClient(int result, bool firstRoom) {
  if (result < static_cast<int>(MatchResult::NONE) || result > static_cast<int>(MatchResult::DEFEAT)) {
    Debug::LogError(runtime(), "RpcMatchEndClient: unknown match result " + std::to_string(result));
    return;
  }
  engine::RoutineOptions options;
  options.boundTo = &Owner();
  runtime().Routines().Start(ShowMatchEndMessage(static_cast<MatchResult>(result), firstRoom), options);
}

engine::Routine MatchManager::ShowMatchEndMessage(MatchResult result, bool firstRoom) {
  if (!engine::ClientGuard(runtime(), "IEnumerator MatchManager::ShowMatchEndMessage(MatchResult, bool)"))
    co_return;
  co_await engine::Seconds(_victoryMessageShowDelay);
  engine::Runtime& rt = runtime();
  PlayerController* local = PlayerController::Instance(rt);
  if (result == MatchResult::ROOMVICTORY && firstRoom) {
    if (local) local->CmdSetState(PlayerController::State::WIN);
    co_return;
  }
  const std::string text = EndMessageText(result);
  if (text.empty()) co_return;
  const bool stays = result == MatchResult::ROOMVICTORY;
  _matchEndMessage = GuiPort::Of(rt).ShowTextMessage(kEndMessageTemplate, text,
                                                     stays ? 0.f : _victoryMessageShowDuration, !stays);
  RoomManager* rooms = RoomManager::Instance(rt);
  Analytics::SendEvent("MatchEnd", "Result", text, "Room", rooms ? rooms->previousRoom.Get() : std::string());
  if (stays && local) local->CmdSetState(PlayerController::State::WIN);
}

void MatchManager::OnRoomTransitionFadeOut() {
  if (!IsClient() || !runtime().FindObjectsOfType<RoomUITransition>().empty()) return;
  if (PlayerController* local = PlayerController::Instance(runtime())) local->CmdResetReadyState();
}

void MatchManager::RpcHideMatchEndMessageClient() {
  GuiPort::Of(runtime()).HideMessage(_matchEndMessage);
  _matchEndMessage = {};
}

// --- the next room ------------------------------------------------------------------------

void MatchManager::LoadNextScene() {
  if (!ServerOnly("void MatchManager::LoadNextScene()")) return;
  engine::Runtime& rt = runtime();
  RoomManager* rooms = RoomManager::Instance(rt);
  if (rooms) rooms->IncreaseRoomIndex();
  GuiPort& gui = GuiPort::Of(rt);
  if (gui.HasHud()) {
    if (matchResult.Get() == MatchResult::VICTORY) return;
    gui.ShowGoToNextScreen(true);
  }
  if (matchResult.Get() != MatchResult::ROOMVICTORY || !rooms || !rooms->Initialized()) return;
  TamoNetworkManager* manager = TamoNetworkManager::Instance(rt);
  if (!manager) return;
  _roomInPlay.clear();
  manager->loadSceneMode = engine::LoadSceneMode::Additive;
  manager->ServerChangeScene(rooms->GetRoom(rooms->currentRoomIndex.Get()));
}

engine::Routine MatchManager::ServerTransitionToNextRoom(engine::ObjectRef localPlayer) {
  engine::Runtime& rt = runtime();
  const bool bound = !localPlayer.Id().IsNull();
  RoomManager* rooms = RoomManager::Instance(rt);
  const bool afterFirst = rooms && rooms->previousRoom.Get() == rooms->firstScene.Get();
  if (!afterFirst) {
    const double since = rt.Clock().UnscaledTime() - roomEndTime;
    const double wait = std::max(0.0, _victoryMessageShowDuration + _victoryMessageShowDelay - since);
    const double until = rt.Clock().UnscaledTime() + wait;
    co_await engine::Until([&rt, until] { return rt.Clock().UnscaledTime() >= until; });
  }
  if (bound && !localPlayer.IsAlive()) co_return;
  if (matchResult.Get() == MatchResult::VICTORY) {
    co_await engine::Seconds(2);
    if (bound && !localPlayer.IsAlive()) co_return;
    RestartMatch();
    co_return;
  }
  RpcHideMatchEndMessage();
  MatchStart();
}

void MatchManager::RestartMatch() {
  if (!ServerOnly("void MatchManager::RestartMatch()")) return;
  engine::Runtime& rt = runtime();
  RespawnPlayers();
  matchResult = MatchResult::NONE;
  _roomEnded = false;
  GuiPort::Of(rt).HideMessage(_matchEndMessage);
  _matchEndMessage = {};
  PauseGame(false);
  SetCeaseFire(false);
  matchStarted = true;
  // The scene change comes last: it holds the clients not ready until they have the first
  // room, and broadcasts sent meanwhile (the end of the cease fire) would not reach them.
  RoomManager* rooms = RoomManager::Instance(rt);
  if (TamoNetworkManager* manager = TamoNetworkManager::Instance(rt); manager && rooms) {
    _roomInPlay.clear();
    // The sequence starts over too: left at the last room, the first clear would be a
    // victory again.
    rooms->previousRoom = rooms->currentRoom();
    rooms->currentRoomIndex = 1;
    manager->ServerChangeScene(rooms->firstScene.Get());
  }
}

void MatchManager::RespawnPlayers() {
  std::vector<PlayerData> records = players;
  for (const PlayerData& record : records)
    if (PlayerController* player = record.player.Get()) player->Reset();
}

}  // namespace tamo
