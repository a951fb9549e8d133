#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "tools/roomgen/RoomLayout.h"

namespace tamo::roomgen {

// The label that writes the room's number on its floor.
inline constexpr const char* RoomNumberTemplate = "ui/hud/RoomNumber";

// The room as a scene file: its navmesh, marker, floor, walls, cover and barrier on
// layer 0, the eight start positions, the trigger volumes, the room number, and the enemies
// and swarm spawn points as instances of their templates. The navmesh is read from
// "navmesh/<name>".
nlohmann::ordered_json RoomSceneJson(const RoomLayout& room);

// The room as the navigation builder reads it: the floor and every box that blocks
// walking, the closed barrier included.
nlohmann::ordered_json RoomBakeJson(const RoomLayout& room);

// A document of one list, written one entry a line: {"<key>": [entry, ...]}.
std::string OnePerLine(const nlohmann::ordered_json& document, const std::string& key);

}  // namespace tamo::roomgen
