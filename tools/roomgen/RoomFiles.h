#pragma once

#include <filesystem>
#include <string>

#include "tools/roomgen/RoomLayout.h"

namespace tamo::roomgen {

// What writing one room gave.
struct WrittenRoom {
  int polygons = 0;
  int enemies = 0;
  int spawners = 0;
};

// Lays the room out, bakes its navmesh and checks that it loads back, then writes
// `<content>/scenes/<name>.json` and `<content>/navmesh/<name>.json`. Nothing is written
// when the bake fails; false with `error` saying why.
bool WriteRoom(const RoomPlan& plan, const EnemySet& templates, const std::filesystem::path& content,
               WrittenRoom& written, std::string& error);

}  // namespace tamo::roomgen
