#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/navigation/NavMeshBuild.h"

namespace tamo::engine {

// A room as content tools describe it for baking:
//   {"floors":   [{"min": [x, z], "max": [x, z], "y": 0}, ...],
//    "walls":    [{"min": [x, y, z], "max": [x, y, z]}
//                 or {"center": [x, y, z], "size": [x, y, z], "yaw": degrees}, ...],
//    "settings": {"cellSize": 0.1, "agentRadius": 0.5, ...}}
// "walls" and "settings" may be left out; settings take NavMeshBuildSettings' names.
struct NavRoomDescription {
  NavMeshBuildInput input;
  NavMeshBuildSettings settings;
};

// Checks the whole description with the content's record reader; unknown members and bad
// values are refused with a message naming their path ("room: /walls/2/size: ...").
std::optional<NavRoomDescription> ParseNavRoom(const nlohmann::json& room, std::string& error);

// Parses and bakes a room; the result's error says what went wrong.
NavMeshBuildResult BakeNavRoom(const nlohmann::json& room);

// The navmesh record NavMeshData reads: {"blob": "<base64>", "polygons": n}.
nlohmann::json NavMeshRecord(const NavMeshBuildResult& baked);

}  // namespace tamo::engine
