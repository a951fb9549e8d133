/*
 * Holds the match's room sequence and the position in it. Awake copies the authored start index
 * into the synced index. OnStartServer loads the authored list if needed, draws scene names from
 * it into the synced list and sets the initialised flag last, so code waiting on that flag finds a
 * filled list. The queries read the synced list and index, turning room numbers that count from 1
 * into elements that count from 0.
 */
#include "game/match/RoomManager.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/content/ComponentTypes.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/DeviceInstance.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/core/Debug.h"
#include "game/match/Barrier.h"
#include "game/match/MatchManager.h"
#include "game/match/SetFirstLevel.h"

namespace tamo {

using engine::Runtime;

RoomManager* RoomManager::Instance() { return engine::DeviceInstance<RoomManager>::Get(); }

RoomManager* RoomManager::Instance(Runtime& runtime) {
  return engine::DeviceInstance<RoomManager>::Get(runtime);
}

void RoomManager::Awake() {
  // Only the room manager that sits with the match's manager is the match's one.
  if (Owner().GetComponent<MatchManager>()) engine::DeviceInstance<RoomManager>::Set(runtime(), this);
  currentRoomIndex = _authoredRoomIndex;
  // Kept as the reference for isStartRoom, which turns true again if the index wraps round to this
  // value.
  debugStartRoomIndex = currentRoomIndex.Get();
}

void RoomManager::OnDestroy() { engine::DeviceInstance<RoomManager>::Clear(runtime(), this); }

void RoomManager::SetRoomList(RoomListBuilder list) {
  _roomList = std::move(list);
  _roomListSet = true;
}

bool RoomManager::LoadAuthoredList() {
  // Having nothing to load counts as success. A list set in code wins over the address, and a list
  // parsed once is reused by later server starts. After a failure the flag stays false, so the
  // next start tries again.
  if (_roomListSet || _roomListAddress.empty()) return true;
  const nlohmann::json* record = runtime().Content().LoadRecord(_roomListAddress);
  if (!record) return false;  // the loader has said why
  std::string error;
  if (!RoomListBuilder::FromJson(*record, _roomList, error, "Room list " + _roomListAddress)) {
    Debug::LogError(error, this);
    return false;
  }
  _roomListSet = true;
  return true;
}

void RoomManager::OnStartServer() {
  // A new session draws afresh: until it has, there is no list to answer from.
  _initialized = false;
  _SyncRoomList.Clear();
  LoadAuthoredList();
  std::vector<std::string> rooms = _roomList.GetRoomList(true, false, runtime().Rng());
  if (rooms.empty()) {
    Debug::LogError("Rooms not found! Can not start server", this);
    return;
  }
  for (const std::string& room : rooms) _SyncRoomList.Add(room);
  // currentRoom reads the synced list, so this has to come after the list is filled.
  previousRoom = currentRoom();
  firstScene = _SyncRoomList[0];
  _initialized = true;
}

std::string RoomManager::currentRoom() const {
  if (_SyncRoomList.Empty()) {
    Debug::LogError("SyncRoomList is empty!", this);
    return {};
  }
  int index = currentRoomIndex.Get();
  if (index > static_cast<int>(_SyncRoomList.Count())) {
    Debug::LogError(fmt::format("Room number {0} not found", index), this);
    return {};
  }
  // Room 3 is element 2; an index of 0 or less gives the first room, where GetRoom would give
  // empty text.
  return _SyncRoomList[index <= 0 ? 0 : static_cast<std::size_t>(index - 1)];
}

int RoomManager::MaxRooms() const { return static_cast<int>(_SyncRoomList.Count()); }

int RoomManager::LastRoomIndex() const {
  // With 5 rooms drawn, a limit of 3 gives 3, while a limit of 8 or of 0 gives 5.
  return roomLimit > 0 ? std::min(roomLimit, MaxRooms()) : MaxRooms();
}

bool RoomManager::isStartRoom() const { return currentRoomIndex.Get() == debugStartRoomIndex.Get(); }

void RoomManager::IncreaseRoomIndex() {
  // Taken before the index moves, or it would name the new room.
  previousRoom = currentRoom();
  int next = currentRoomIndex.Get() + 1;
  // Wraps at the drawn length, not at roomLimit: with 5 rooms, 4 goes to 5 and 5 goes to 1.
  currentRoomIndex = next > MaxRooms() ? 1 : next;
}

std::string RoomManager::GetRoom(int index) const {
  if (!_initialized || index < 1 || index > MaxRooms()) return {};
  return _SyncRoomList[static_cast<std::size_t>(index - 1)];
}

int RoomManager::GetIndex(const std::string& roomName) const {
  if (_SyncRoomList.Empty()) return -1;
  const auto& rooms = _SyncRoomList.Items();
  auto found = std::find(rooms.begin(), rooms.end(), roomName);
  return found == rooms.end() ? 0 : static_cast<int>(found - rooms.begin()) + 1;
}

bool RoomManager::IsRoomScene(const std::string& sceneName) const {
  const auto& rooms = _SyncRoomList.Items();
  return std::find(rooms.begin(), rooms.end(), sceneName) != rooms.end();
}

void RegisterRoomManagerComponents(engine::ComponentTypes& types) {
  types.Register<RoomManager>("RoomManager")
      .Field("_roomList", &RoomManager::_roomListAddress)
      .Field("currentRoomIndex", &RoomManager::_authoredRoomIndex);
  RegisterBarrierComponents(types);
  RegisterSetFirstLevelComponents(types);
}

}  // namespace tamo
