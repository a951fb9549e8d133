#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "tools/roomgen/RoomPlan.h"

namespace tamo::roomgen {

// An axis-aligned box on the ground: centre and full size (y is height).
struct Box {
  engine::Vector3 center;
  engine::Vector3 size;
};

struct Placement {
  std::string templateAddress;
  engine::Vector3 position;
};

// Everything a generated room holds, in world coordinates. The room's floor is a
// rectangle centred on `origin`; its top exit is a gap in the north wall (+z), closed by
// the barrier.
struct RoomLayout {
  RoomPlan plan;
  engine::Vector3 origin;
  float width = 0;         // along x
  float depth = 0;         // along z
  std::vector<Box> walls;  // the outer walls, the exit's gap left open
  Box exitBarrier;         // fills the gap
  std::vector<Box> cover;
  std::vector<engine::Vector3> starts;
  Box matchEndTrigger;  // before the exit: ends a room without enemies left
  // The start room's pad in the south-east corner that sends everyone to the starts.
  std::optional<Box> sceneChangeTrigger;
  std::vector<Placement> enemies;
  std::vector<Placement> spawners;
};

inline constexpr int kStartPositions = 8;
inline constexpr float kExitWidth = 4;
inline constexpr float kWallThickness = 0.4f;
inline constexpr float kWallHeight = 2;

// Lays the room out from its plan alone: the same plan and templates give the same room.
RoomLayout LayOutRoom(const RoomPlan& plan, const EnemySet& templates);

}  // namespace tamo::roomgen
