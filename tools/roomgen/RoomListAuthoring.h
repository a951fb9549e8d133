#pragma once

#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace tamo::roomgen {

// The room list drawn from the room scenes of a content folder. A room scene is named
// "Room<slot>_<label>.json" in `<content>/scenes` (e.g. Room03_b.json: an alternative of
// the third room); other scenes are not rooms. Slots run from 1 without gaps, and every
// room scene must hold a start position, or players could not be placed in it.
struct RoomListScan {
  std::vector<std::vector<std::string>> slots;  // scene asset paths, "scenes/Room03_b.json"
};

// False, with `error` naming the scene or the missing slot, when the rooms do not make a list.
bool ScanRoomScenes(const std::filesystem::path& content, RoomListScan& scan, std::string& error);

// The record RoomManager reads: {"slots": [[asset, ...], ...]}.
nlohmann::ordered_json RoomListRecord(const RoomListScan& scan);

// The slot a scene's file name gives it, or 0 when the name is not a room's.
int SlotOfRoomScene(const std::string& fileName);

}  // namespace tamo::roomgen
