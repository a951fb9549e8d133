#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace tamo::roomgen {

enum class RoomKind { Start, Fight, Boss };

// One room to generate: what kind, where in the sequence (its slot places it in the
// world: rooms stay loaded side by side, so each slot has its own strip along x), how
// hard, and the seed that makes it.
struct RoomPlan {
  std::string name;  // the scene name, and the file names of its scene and navmesh
  RoomKind kind = RoomKind::Fight;
  int slot = 1;  // 1-based position in the sequence
  int difficulty = 0;
  std::uint64_t seed = 1;
};

// The templates a room may be filled with. Left empty, rooms get no enemies (or no
// swarm spawn points): enemy content is authored apart from the rooms.
// An enemy kind that joins the rooms from a difficulty on, besides the ordinary ones.
struct ExtraEnemy {
  std::string templateAddress;
  int from = 0;  // the first difficulty it appears at
  friend bool operator==(const ExtraEnemy&, const ExtraEnemy&) = default;
};

struct EnemySet {
  std::vector<std::string> enemies;  // template addresses of ordinary enemies
  std::string boss;                  // the boss room's boss
  std::string spawner;               // a swarm spawn point
  std::vector<ExtraEnemy> extras;    // kinds the harder rooms add
};

// The distance between the centres of two neighbouring slots.
inline constexpr float kSlotSpacing = 40;

// A whole set of rooms and the templates they are filled with: everything the generator
// needs, so that the shipped rooms can always be made again from their plan file.
struct PlanFile {
  EnemySet templates;
  std::vector<RoomPlan> rooms;
};

// Reads {"templates": {"enemies": [...], "boss": "...", "spawner": "...",
//                      "extras": [{"template": "...", "from": difficulty}, ...]},
//        "rooms": [{"name", "kind": "start"|"fight"|"boss", "slot", "difficulty", "seed"}, ...]};
// "templates" and each of its members may be left out. False, with `error` naming the
// member at fault, for any other shape.
bool ReadPlanFile(const nlohmann::json& json, PlanFile& plan, std::string& error);

}  // namespace tamo::roomgen
