#pragma once

#include <string>

#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncList.h"
#include "engine/net/SyncVar.h"
#include "game/match/RoomListBuilder.h"

namespace tamo::engine {
class ComponentTypes;
class Runtime;
}  // namespace tamo::engine

namespace tamo {

// Keeps track of where the players are in the room sequence. The server draws the
// sequence from the authored room list when it starts and replicates it with the
// current position; every device answers questions about it (which scene is room 3,
// whether this is the start room). Lives on the same scene object as the match manager.
class RoomManager : public engine::NetworkBehaviour {
 public:
  // The device's room manager, or null (of the runtime stepping on this thread, or of
  // the given one).
  static RoomManager* Instance();
  static RoomManager* Instance(engine::Runtime& runtime);

  // Replicated, in this order (which fixes their dirty bits 1, 2, 4, 8).
  engine::SyncVar<int> debugStartRoomIndex{this, 1};
  engine::SyncVar<int> currentRoomIndex{this, 1};  // 1-based; authored start value
  engine::SyncVar<std::string> previousRoom{this, std::string()};
  engine::SyncVar<std::string> firstScene{this, std::string()};
  // Scene names of the drawn sequence; room index i is element i - 1.
  engine::SyncList<std::string> _SyncRoomList{this};

  // The room at currentRoomIndex; logs and gives empty text when there is none.
  std::string currentRoom() const;
  int MaxRooms() const;
  bool isStartRoom() const;
  // The current room becomes the previous one; the index moves on, wrapping to 1.
  void IncreaseRoomIndex();
  // The scene of room `index` (1-based) once initialised; empty text otherwise.
  std::string GetRoom(int index) const;
  // 1-based index of the first room of that name; 0 if absent; -1 if the list is empty.
  int GetIndex(const std::string& roomName) const;
  bool IsRoomScene(const std::string& sceneName) const;
  // Server-side setting: clearing room `roomLimit` wins the match (0 plays the whole drawn
  // sequence). Short matches (bots, trials) play the first few rooms with it.
  int roomLimit = 0;
  // The index of the match's last room: the limit within the sequence, else its end.
  int LastRoomIndex() const;
  // The server has drawn the list.
  bool Initialized() const { return _initialized; }

  // The authored list the server draws from. Set from the record named by the authored
  // field "_roomList" (a record address) when the server starts, unless set in code.
  void SetRoomList(RoomListBuilder list);
  const RoomListBuilder& RoomListSource() const { return _roomList; }
  // The authored start index; takes effect when the manager wakes (content sets it
  // through the field "currentRoomIndex").
  void SetAuthoredRoomIndex(int index) { _authoredRoomIndex = index; }

  void Awake() override;
  void OnDestroy() override;
  void OnStartServer() override;

 private:
  friend void RegisterRoomManagerComponents(engine::ComponentTypes& types);

  bool LoadAuthoredList();

  std::string _roomListAddress;  // record address of the authored list
  int _authoredRoomIndex = 1;    // the authored currentRoomIndex
  RoomListBuilder _roomList;
  bool _roomListSet = false;
  bool _initialized = false;
};

// Names the room sequence's components for content: "RoomManager", with its authored
// fields "_roomList" (the room-list record's address) and "currentRoomIndex", and the
// rooms' "Barrier" and "SetFirstLevel".
void RegisterRoomManagerComponents(engine::ComponentTypes& types);

}  // namespace tamo
