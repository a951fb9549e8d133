#include "tools/roomgen/RoomLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"

namespace tamo::roomgen {

using engine::Vector3;

namespace {

// Free walking room kept around every piece of cover, so that a player (0.4 m) always
// fits between two of them or between one and a wall: the floor stays one connected area.
constexpr float kCoverClearance = 1.6f;
// Between enemies, and between an enemy and cover.
constexpr float kEnemySpacing = 1.5f;

// Whole numbers drawn straight from the generator's output, whose sequence the language
// fixes for every platform (a distribution's would not be).
class Dice {
 public:
  explicit Dice(std::uint64_t seed) : _random(seed) {}
  // Uniform in [0, count).
  int Below(int count) {
    return count <= 1 ? 0 : static_cast<int>(_random.Next() % static_cast<unsigned>(count));
  }
  // A multiple of `step` in [min, max].
  float Step(float min, float max, float step) {
    const int steps = static_cast<int>(std::floor((max - min) / step + 0.001f));
    return min + step * static_cast<float>(Below(steps + 1));
  }

 private:
  engine::Random _random;
};

bool Overlaps(const Box& a, const Box& b, float margin) {
  return std::abs(a.center.x - b.center.x) * 2 < a.size.x + b.size.x + 2 * margin &&
         std::abs(a.center.z - b.center.z) * 2 < a.size.z + b.size.z + 2 * margin;
}

void LayOutShell(RoomLayout& room) {
  const Vector3 o = room.origin;
  const float halfW = room.width / 2, halfD = room.depth / 2, t = kWallThickness, h = kWallHeight;
  room.walls.push_back({{o.x, h / 2, -halfD - t / 2}, {room.width + 2 * t, h, t}});  // south
  room.walls.push_back({{o.x - halfW - t / 2, h / 2, 0}, {t, h, room.depth}});       // west
  room.walls.push_back({{o.x + halfW + t / 2, h / 2, 0}, {t, h, room.depth}});       // east
  // North, in two pieces either side of the exit.
  const float piece = halfW + t - kExitWidth / 2;
  room.walls.push_back({{o.x - kExitWidth / 2 - piece / 2, h / 2, halfD + t / 2}, {piece, h, t}});
  room.walls.push_back({{o.x + kExitWidth / 2 + piece / 2, h / 2, halfD + t / 2}, {piece, h, t}});
  room.exitBarrier = {{o.x, h / 2, halfD + t / 2}, {kExitWidth, h, t}};
  room.matchEndTrigger = {{o.x, 1, halfD - 1.5f}, {kExitWidth, 2, 1.5f}};
  if (room.plan.kind == RoomKind::Start)
    room.sceneChangeTrigger = Box{{o.x + halfW - 1.5f, 1, -halfD + 1.5f}, {2, 2, 2}};
}

// Two rows of four along the south wall, 3 m apart.
void LayOutStarts(RoomLayout& room) {
  for (int i = 0; i < kStartPositions; ++i) {
    const float x = room.origin.x - 4.5f + 3.0f * static_cast<float>(i % 4);
    const float z = -room.depth / 2 + 2.5f + 2.0f * static_cast<float>(i / 4);
    room.starts.push_back({x, 0, z});
  }
}

// Cover keeps clear of the start rows, of the exit and of the outer walls.
void LayOutCover(RoomLayout& room, Dice& dice, int count) {
  const float halfW = room.width / 2, halfD = room.depth / 2;
  for (int attempt = 0; attempt < 40 * count && static_cast<int>(room.cover.size()) < count; ++attempt) {
    Box box;
    box.size = {dice.Step(1, 4, 0.5f), kWallHeight, dice.Step(0.6f, 2, 0.2f)};
    if (dice.Below(2) == 1) std::swap(box.size.x, box.size.z);
    const float marginX = box.size.x / 2 + kCoverClearance;
    box.center = {room.origin.x + dice.Step(-halfW + marginX, halfW - marginX, 0.5f), kWallHeight / 2,
                  dice.Step(-halfD + 6 + box.size.z / 2, halfD - 3.5f - box.size.z / 2, 0.5f)};
    const bool free = std::none_of(room.cover.begin(), room.cover.end(),
                                   [&](const Box& other) { return Overlaps(box, other, kCoverClearance); });
    if (free) room.cover.push_back(box);
  }
}

// A free spot in the room's northern part: away from the starts, cover and other enemies.
bool FreeSpot(const RoomLayout& room, Dice& dice, Vector3& spot) {
  const float halfW = room.width / 2, halfD = room.depth / 2;
  for (int attempt = 0; attempt < 60; ++attempt) {
    const Vector3 at{room.origin.x + dice.Step(-halfW + 1.5f, halfW - 1.5f, 0.5f), 0,
                     dice.Step(-halfD + 10, halfD - 3, 0.5f)};
    const Box body{at, {0.01f, 0, 0.01f}};
    auto near = [&](const Placement& p) {
      return std::abs(p.position.x - at.x) < kEnemySpacing && std::abs(p.position.z - at.z) < kEnemySpacing;
    };
    if (std::any_of(room.cover.begin(), room.cover.end(),
                    [&](const Box& c) { return Overlaps(body, c, kEnemySpacing); }) ||
        std::any_of(room.enemies.begin(), room.enemies.end(), near) ||
        std::any_of(room.spawners.begin(), room.spawners.end(), near))
      continue;
    spot = at;
    return true;
  }
  return false;
}

void PlaceEnemies(RoomLayout& room, Dice& dice, const EnemySet& templates) {
  const int difficulty = room.plan.difficulty;
  const bool boss = room.plan.kind == RoomKind::Boss;
  if (!templates.spawner.empty()) {
    // Swarms come from the far corners, more of them as the rooms get harder.
    const int count = boss ? 2 : difficulty >= 6 ? 2 : difficulty >= 3 ? 1 : 0;
    const float x = room.width / 2 - 1.5f, z = room.depth / 2 - 1.5f;
    for (int i = 0; i < count; ++i)
      room.spawners.push_back({templates.spawner, {room.origin.x + (i == 0 ? -x : x), 0, z}});
  }
  Vector3 spot;
  if (boss && !templates.boss.empty() && FreeSpot(room, dice, spot))
    room.enemies.push_back({templates.boss, spot});
  if (!templates.enemies.empty()) {
    const int count = boss ? 2 + difficulty / 2 : std::min(2 + difficulty, 12);
    const int kinds = static_cast<int>(templates.enemies.size());
    for (int i = 0; i < count && FreeSpot(room, dice, spot); ++i)
      room.enemies.push_back({templates.enemies[static_cast<std::size_t>(dice.Below(kinds))], spot});
  }
  // The harder kinds join from their difficulty on: one, and a second four rooms later.
  for (const ExtraEnemy& extra : templates.extras) {
    if (difficulty < extra.from) continue;
    const int count = difficulty >= extra.from + 4 ? 2 : 1;
    for (int i = 0; i < count && FreeSpot(room, dice, spot); ++i)
      room.enemies.push_back({extra.templateAddress, spot});
  }
}

}  // namespace

RoomLayout LayOutRoom(const RoomPlan& plan, const EnemySet& templates) {
  Dice dice(plan.seed);
  RoomLayout room;
  room.plan = plan;
  room.origin = {kSlotSpacing * static_cast<float>(plan.slot - 1), 0, 0};
  switch (plan.kind) {
    case RoomKind::Start:
      room.width = room.depth = 20;
      break;
    case RoomKind::Fight:
      room.width = dice.Step(18, 26, 2);
      room.depth = dice.Step(22, 34, 2);
      break;
    case RoomKind::Boss:
      room.width = 28;
      room.depth = 34;
      break;
  }
  LayOutShell(room);
  LayOutStarts(room);
  const int cover = plan.kind == RoomKind::Start  ? 1 + dice.Below(2)
                    : plan.kind == RoomKind::Boss ? 4
                                                  : std::min(3 + plan.difficulty / 2 + dice.Below(2), 8);
  LayOutCover(room, dice, cover);
  if (plan.kind != RoomKind::Start) PlaceEnemies(room, dice, templates);
  return room;
}

}  // namespace tamo::roomgen
