// The shipped rooms' enemies: grunts in every fight room, the boss in the boss room, and
// every enemy on its room's mesh with a way to every player's start.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "game/enemies/Enemy_Boss.h"
#include "game/enemies/Enemy_Grunt.h"
#include "tests/game/match/RoomSceneChecks.h"

namespace tamo {
namespace {

const std::filesystem::path ContentRoot = TAMO_SOURCE_DIR "/content";

struct RoomEnemies {
  int grunts = 0, bosses = 0;
};

RoomEnemies Count(roomtest::RoomDevice& device, const engine::Scene& scene) {
  RoomEnemies count;
  for (engine::SceneObject* enemy : device.RootsNamed(scene, "Enemy ")) {
    count.grunts += enemy->GetComponent<Enemy_Grunt>() ? 1 : 0;
    count.bosses += enemy->GetComponent<Enemy_Boss>() ? 1 : 0;
  }
  return count;
}

TEST(FightRooms, EveryFightRoomHasGruntsAndTheBossRoomItsBoss) {
  std::ifstream in(ContentRoot / "records" / "rooms.json");
  const nlohmann::json record = nlohmann::json::parse(in, nullptr, false);
  ASSERT_FALSE(record.is_discarded());
  const auto& slots = record.at("slots");
  ASSERT_GE(slots.size(), 3u);
  roomtest::RoomDevice device(ContentRoot);
  for (size_t slot = 0; slot < slots.size(); ++slot)
    for (const auto& path : slots[slot]) {
      // The list names scene files; a room loads by its scene's name.
      const std::string name = std::filesystem::path(path.get<std::string>()).stem().string();
      SCOPED_TRACE(name);
      std::string error;
      const engine::Scene* scene = device.Load(name, error);
      ASSERT_NE(scene, nullptr) << error;
      const RoomEnemies count = Count(device, *scene);
      if (slot == 0) {
        EXPECT_EQ(count.grunts + count.bosses, 0) << "the start room is safe";
      } else if (slot + 1 == slots.size()) {
        EXPECT_EQ(count.bosses, 1);
        EXPECT_GE(count.grunts, 1);
      } else {
        EXPECT_GE(count.grunts, 2);
        EXPECT_EQ(count.bosses, 0);
      }
    }
}

// One room looked at closely: each enemy stands on the room's mesh and can walk to every
// player's start (and so the players to it).
TEST(FightRooms, EnemiesStandOnTheMeshWithAWayToEveryStart) {
  roomtest::RoomDevice device(ContentRoot);
  std::string error;
  const engine::Scene* scene = device.Load("Room05_a", error);
  ASSERT_NE(scene, nullptr) << error;
  const std::vector<engine::SceneObject*> enemies = device.RootsNamed(*scene, "Enemy ");
  ASSERT_GE(enemies.size(), 2u);
  const std::vector<engine::Vector3> starts = device.StartPositions();
  ASSERT_EQ(starts.size(), 8u);
  for (engine::SceneObject* enemy : enemies)
    for (engine::Vector3 start : starts)
      EXPECT_EQ(device.WalkProblem(*scene, enemy->GetTransform().Position(), start), "") << enemy->Name();
}

}  // namespace
}  // namespace tamo
