/*
 * Checks room generation from the plan to the list of rooms the game can draw from. The layout
 * tests stay in memory: LayOutRoom gives the same room for the same plan and enemy set, so a later
 * test can lay a room out again to learn what its written files should hold. The file tests write
 * into temporary folders and read the result back through a device that loads scenes, or through
 * the scan that sorts scenes into slots. One test compares the checked-in rooms with a fresh run,
 * so a change in the generator's output fails here until the rooms are written again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/engine/prefs/TempFolder.h"
#include "tests/game/match/RoomSceneChecks.h"
#include "tools/common/TextFiles.h"
#include "tools/roomgen/RoomFiles.h"
#include "tools/roomgen/RoomListAuthoring.h"
#include "tools/roomgen/RoomPlan.h"
#include "tools/roomgen/RoomScene.h"

namespace tamo::roomgen {
namespace {

using engine::testing::ReadFile;
using engine::testing::TempFolder;
using engine::testing::WriteFile;

// Template addresses that need no files while a test only lays rooms out. The test that loads
// rooms has to write templates at these same addresses first.
const EnemySet StandIns{{"templates/StandIn_A", "templates/StandIn_B"},
                        "templates/StandIn_Boss",
                        "templates/StandIn_Spawner",
                        {}};

// The slot goes into the name without padding, so slot 3 gives "Room3_x". The name is also what
// the written room is loaded by.
RoomPlan Fight(int slot, int difficulty, std::uint64_t seed) {
  return RoomPlan{"Room" + std::to_string(slot) + "_x", RoomKind::Fight, slot, difficulty, seed};
}

// Rooms lie side by side along x, so x is measured from the room's own origin, while z is measured
// from 0. Only the point is tested, not the extent of what stands there.
bool Inside(const RoomLayout& room, engine::Vector3 at) {
  return std::abs(at.x - room.origin.x) < room.width / 2 && std::abs(at.z) < room.depth / 2;
}

TEST(RoomGenerator, TheSameSeedGivesTheSameRoomAndAnotherSeedAnotherOne) {
  const RoomLayout first = LayOutRoom(Fight(3, 4, 77), StandIns);
  // Comparing the dumped text covers every value that would reach the file. The bake is compared
  // separately because it goes into a file of its own.
  EXPECT_EQ(RoomSceneJson(first).dump(), RoomSceneJson(LayOutRoom(Fight(3, 4, 77), StandIns)).dump());
  EXPECT_EQ(RoomBakeJson(first).dump(), RoomBakeJson(LayOutRoom(Fight(3, 4, 77), StandIns)).dump());
  EXPECT_NE(RoomSceneJson(first).dump(), RoomSceneJson(LayOutRoom(Fight(3, 4, 78), StandIns)).dump());
}

// Over many seeds: everything inside the room, cover apart from cover, enemies clear of
// cover and of each other, and harder rooms hold more.
TEST(RoomGenerator, LaysEveryPieceWhereAPlayerCanGetRoundIt) {
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The remainder takes the difficulty through 0 to 8, each met by at least six seeds, so the
    // loop reaches all three spawner counts expected below.
    const RoomLayout room = LayOutRoom(Fight(2, static_cast<int>(seed % 9), seed), StandIns);
    EXPECT_EQ(room.starts.size(), 8u);
    EXPECT_GE(room.cover.size(), 3u);
    for (std::size_t i = 0; i < room.cover.size(); ++i) {
      const Box& a = room.cover[i];
      EXPECT_TRUE(Inside(room, a.center));
      // Half the width minus the far edge of the cover leaves the gap to the nearer side wall. In
      // a room 20 wide, a piece 2 wide standing 6 from the middle leaves 10 - (6 + 1) = 3.
      EXPECT_GE(room.width / 2 - (std::abs(a.center.x - room.origin.x) + a.size.x / 2), 1.5f)
          << "against a wall";
      for (std::size_t j = i + 1; j < room.cover.size(); ++j) {
        const Box& b = room.cover[j];
        // The gap between facing sides, negative when the two overlap along this axis. With
        // centres 5 apart and widths 2 and 3 it is 5 - 2.5 = 2.5.
        const float gapX = std::abs(a.center.x - b.center.x) - (a.size.x + b.size.x) / 2;
        const float gapZ = std::abs(a.center.z - b.center.z) - (a.size.z + b.size.z) / 2;
        // Boxes are apart as soon as one axis separates them, so the larger gap counts. Two pieces
        // side by side may overlap fully in z and still leave a way between them in x.
        EXPECT_GE(std::max(gapX, gapZ), 1.5f) << "cover " << i << " and " << j;
      }
    }
    // Difficulty 0 gives 2 enemies and 8 gives 10. The cap of 12 would first be met at difficulty
    // 10, which this loop does not reach.
    EXPECT_EQ(room.enemies.size(), static_cast<std::size_t>(std::min(2 + room.plan.difficulty, 12)));
    for (const Placement& enemy : room.enemies) {
      EXPECT_TRUE(Inside(room, enemy.position));
      EXPECT_TRUE(enemy.templateAddress == StandIns.enemies[0] ||
                  enemy.templateAddress == StandIns.enemies[1]);
      EXPECT_GT(enemy.position.z, room.starts.back().z + 5) << "enemies keep away from the starts";
    }
    // No spawner up to difficulty 2, one from 3 to 5 and two from 6 on.
    EXPECT_EQ(room.spawners.size(), room.plan.difficulty >= 6 ? 2u : room.plan.difficulty >= 3 ? 1u : 0u);
  }
}

TEST(RoomGenerator, WithoutTemplatesRoomsHoldNoEnemiesAndTheBossRoomItsBoss) {
  const RoomPlan boss{"Room09_Boss", RoomKind::Boss, 9, 10, 5};
  // Difficulty 8 would call for ten enemies, so an empty room here comes from the empty set and
  // not from an easy plan.
  EXPECT_TRUE(LayOutRoom(Fight(2, 8, 1), EnemySet{}).enemies.empty());
  EXPECT_TRUE(LayOutRoom(boss, EnemySet{}).enemies.empty());
  const RoomLayout room = LayOutRoom(boss, StandIns);
  ASSERT_FALSE(room.enemies.empty());
  // The boss comes first in the list, ahead of the enemies that accompany it.
  EXPECT_EQ(room.enemies[0].templateAddress, StandIns.boss);
  // The boss, two companions and one more for every two steps of difficulty: 1 + 2 + 5 = 8.
  EXPECT_EQ(room.enemies.size(), 1u + 2 + 10 / 2);
  EXPECT_FLOAT_EQ(room.origin.x, 8 * kSlotSpacing);  // each slot its own strip
  const RoomPlan start{"Room01_Start", RoomKind::Start, 1, 0, 5};
  EXPECT_TRUE(LayOutRoom(start, StandIns).enemies.empty());
  EXPECT_TRUE(LayOutRoom(start, StandIns).sceneChangeTrigger.has_value());
  EXPECT_FALSE(room.sceneChangeTrigger.has_value());
}

// The harder kinds join at their difficulty, a second of each four rooms later.
TEST(RoomGenerator, ExtraKindsJoinFromTheirDifficultyOn) {
  EnemySet set = StandIns;
  set.extras = {{"templates/Late", 3}};
  // Slot and seed stay fixed, so only the difficulty can change how many of the late kind appear.
  auto lates = [&](int difficulty) {
    const RoomLayout room = LayOutRoom(Fight(4, difficulty, 4), set);
    return std::count_if(room.enemies.begin(), room.enemies.end(),
                         [](const auto& enemy) { return enemy.templateAddress == "templates/Late"; });
  };
  // The kind is set to join at 3, so 2 is the last difficulty without it, and 7 is 3 + 4, where
  // the second one is due.
  EXPECT_EQ(lates(2), 0);
  EXPECT_EQ(lates(3), 1);
  EXPECT_EQ(lates(7), 2);
  // Below its difficulty an extra kind must leave the number of ordinary enemies as it was.
  EXPECT_EQ(LayOutRoom(Fight(4, 2, 4), set).enemies.size(),
            LayOutRoom(Fight(4, 2, 4), StandIns).enemies.size());
}

// A room generated with enemies from a stand-in template loads through the content
// loader, and every enemy and swarm spawn point stands on the mesh within the players' reach.
TEST(RoomGenerator, WrittenRoomsLoadWithTheirEnemiesOnTheMesh) {
  TempFolder content;
  std::filesystem::create_directories(content / "templates");
  // Each template gets its own asset id through the last two characters. The boss carries the
  // "Enemy" tag like the others, so the search by tag below counts it too.
  const std::pair<const char*, const char*> enemyTemplates[] = {
      {"StandIn_A", "a1"}, {"StandIn_B", "b2"}, {"StandIn_Boss", "c3"}};
  for (const auto& [name, id] : enemyTemplates)
    WriteFile(content / "templates" / (std::string(name) + ".json"),
              R"({"assetId": "000000000000000000000000000000)" + std::string(id) +
                  R"(", "root": {"name": "Stand-in", "tag": "Enemy"}})");
  std::filesystem::create_directories(content / "ui" / "hud");
  // The rooms place this template as well, and the check for "Room Number" below looks for the
  // name given here.
  WriteFile(content / (std::string(RoomNumberTemplate) + ".json"),
            R"({"assetId": "000000000000000000000000000000e5", "root": {"name": "Room Number"}})");
  WriteFile(
      content / "templates" / "StandIn_Spawner.json",
      R"({"assetId": "000000000000000000000000000000d4", "root": {"name": "Spawner", "tag": "Spawner"}})");
  // The fight room holds min(2 + 8, 12) = 10 enemies and the boss room 8, and both are hard enough
  // for two spawners.
  const std::vector<RoomPlan> plans{Fight(2, 8, 11), RoomPlan{"Room03_Boss", RoomKind::Boss, 3, 10, 12}};
  for (const RoomPlan& plan : plans) {
    WrittenRoom written;
    std::string error;
    ASSERT_TRUE(WriteRoom(plan, StandIns, content.Path(), written, error)) << error;
    EXPECT_GT(written.polygons, 0);
  }

  // Created only after the templates and both rooms are on disk, since it loads them from this
  // folder.
  roomtest::RoomDevice device(content.Path());
  for (const RoomPlan& plan : plans) {
    SCOPED_TRACE(plan.name);
    std::string error;
    const engine::Scene* scene = device.Load(plan.name, error);
    ASSERT_NE(scene, nullptr) << error;
    // The same plan and enemy set that WriteRoom was given, so this layout says what the loaded
    // scene must contain.
    const RoomLayout layout = LayOutRoom(plan, StandIns);
    // Stops the comparisons below from passing on a room that was laid out empty.
    ASSERT_GE(layout.enemies.size(), 5u);
    const engine::Vector3 start = device.StartPositions().at(0);
    const std::vector<engine::SceneObject*> enemies = device.runtime.FindObjectsWithTag("Enemy");
    // The search covers the whole runtime, so on the second pass it also shows that the first
    // room's enemies are gone: 8 are expected, not 18.
    EXPECT_EQ(enemies.size(), layout.enemies.size());
    EXPECT_EQ(device.RootsNamed(*scene, "Enemy ").size(), layout.enemies.size());
    EXPECT_EQ(device.RootsNamed(*scene, "Room Number").size(), 1u) << "the room's number on its floor";
    const std::vector<engine::SceneObject*> spawners = device.runtime.FindObjectsWithTag("Spawner");
    EXPECT_EQ(spawners.size(), 2u);
    // WalkProblem answers with an empty string when there is nothing to report, and otherwise its
    // text appears in the failure.
    for (const auto* placed : {&enemies, &spawners})
      for (engine::SceneObject* object : *placed)
        EXPECT_EQ(device.WalkProblem(*scene, start, object->GetTransform().Position()), "") << object->Name();
  }
}

// A plan that is well-formed JSON but breaks a rule, with the exact message expected for it.
struct BadPlan {
  std::string json;
  const char* error;
};

TEST(RoomPlans, ReadEveryRoomAndNameTheMemberAtFault) {
  PlanFile plan;
  std::string error;
  ASSERT_TRUE(
      ReadPlanFile(nlohmann::json::parse(R"({"templates": {"enemies": ["templates/A"], "boss": "templates/B"},
      "rooms": [{"name": "Room01_Start", "kind": "start", "slot": 1, "difficulty": 0, "seed": 4},
                {"name": "Room02_a", "kind": "boss", "slot": 2, "difficulty": 3, "seed": 9}]})"),
                   plan, error))
      << error;
  ASSERT_EQ(plan.rooms.size(), 2u);
  EXPECT_EQ(plan.rooms[1].kind, RoomKind::Boss);
  EXPECT_EQ(plan.rooms[1].seed, 9u);
  EXPECT_EQ(plan.templates.enemies, std::vector<std::string>{"templates/A"});
  EXPECT_EQ(plan.templates.boss, "templates/B");
  // A template may be left out and then reads as empty. Giving an empty address is an error, as
  // the boss case below shows.
  EXPECT_EQ(plan.templates.spawner, "");

  // Valid on its own, so that listing it twice fails only for the repeated name. Positions in
  // messages count from 0, which puts the fault at /rooms/1.
  const std::string room = R"({"name": "A", "kind": "fight", "slot": 1, "difficulty": 0, "seed": 1})";
  for (
      const BadPlan& bad : std::vector<BadPlan>{
          {R"([])", "expected {\"templates\": {...}, \"rooms\": [...]} and nothing else"},
          {R"({"rooms": [], "extra": 1})",
           "expected {\"templates\": {...}, \"rooms\": [...]} and nothing else"},
          {R"({"rooms": [{"name": "../x", "kind": "fight", "slot": 1, "difficulty": 0, "seed": 1}]})",
           "/rooms/0/name: expected a name of letters, digits, '_' and '-'"},
          {R"({"rooms": [{"name": "A", "kind": "maze", "slot": 1, "difficulty": 0, "seed": 1}]})",
           "/rooms/0/kind: expected \"start\", \"fight\" or \"boss\""},
          {R"({"rooms": [{"name": "A", "kind": "fight", "slot": 0, "difficulty": 0, "seed": 1}]})",
           "/rooms/0/slot: expected a whole number from 1 to 99"},
          {R"({"rooms": [{"name": "A", "kind": "fight", "slot": 1, "difficulty": 0, "seed": -1}]})",
           "/rooms/0/seed: expected a whole number from 0 up"},
          {R"({"rooms": [{"name": "A", "kind": "fight", "slot": 1, "difficulty": 0, "seed": 1, "size": 3}]})",
           "/rooms/0/size: unknown member"},
          {R"({"rooms": [)" + room + "," + room + "]}", "/rooms/1/name: another room is already called 'A'"},
          {R"({"templates": {"enemies": ["a", 3]}, "rooms": []})",
           "/templates/enemies: expected a list of template addresses"},
          {R"({"templates": {"boss": ""}, "rooms": []})", "/templates/boss: expected a template address"},
          {R"({"templates": {"minion": "a"}, "rooms": []})", "/templates/minion: unknown member"},
          {R"({"templates": {"extras": [{"template": "a", "from": 21}]}, "rooms": []})",
           "/templates/extras/0: expected {\"template\": address, \"from\": a difficulty from 0 to 20}"},
          {R"({"templates": {"extras": [{"template": "a"}]}, "rooms": []})",
           "/templates/extras/0: expected {\"template\": address, \"from\": a difficulty from 0 to 20}"},
          {R"({"templates": {"extras": "a"}, "rooms": []})", "/templates/extras: expected a list"}}) {
    // Starts as a copy of the good plan, so its two rooms show whether a failed read left the
    // caller's plan alone.
    PlanFile kept = plan;
    EXPECT_FALSE(ReadPlanFile(nlohmann::json::parse(bad.json), kept, error)) << bad.json;
    EXPECT_EQ(error, bad.error);
    EXPECT_EQ(kept.rooms.size(), 2u);
  }
}

// The shipped rooms are exactly what their plan makes: nobody edited one by hand, and
// nobody changed the generator or the plan without writing the rooms again.
TEST(ShippedRooms, AreWhatTheirPlanGenerates) {
  const std::filesystem::path source = TAMO_SOURCE_DIR;
  std::string text, error;
  ASSERT_TRUE(tools::ReadText(source / "tools/roomgen/rooms.plan.json", text, error)) << error;
  PlanFile plan;
  ASSERT_TRUE(ReadPlanFile(nlohmann::json::parse(text), plan, error)) << error;
  // The rooms are generated here and never over the checked-in ones, which are only read.
  TempFolder fresh;
  for (const RoomPlan& room : plan.rooms) {
    WrittenRoom written;
    ASSERT_TRUE(WriteRoom(room, plan.templates, fresh.Path(), written, error)) << error;
    // A room is a scene and its navmesh, and both must match, or players could walk on a mesh
    // baked for another layout.
    for (const char* folder : {"scenes", "navmesh"}) {
      const std::filesystem::path file = std::filesystem::path(folder) / (room.name + ".json");
      EXPECT_EQ(ReadFile(source / "content" / file), ReadFile(fresh / file.string()))
          << "content/" << file.string() << " is not what tools/roomgen/rooms.plan.json generates; "
          << "write the rooms again (tools/roomgen/README.md)";
    }
  }
}

TEST(RoomListAuthoringTool, DrawsTheSlotsFromTheRoomScenesFileNames) {
  TempFolder content;
  std::filesystem::create_directories(content / "scenes");
  const std::string room =
      R"({"objects": [{"name": "Start", "components": [{"type": "TamoNetworkStartPosition"}]}]})";
  // Room02_b is written before Room02_a, yet the record must list them by name within their slot.
  for (const char* name : {"Room01_Start", "Room02_b", "Room02_a", "Room03_Boss"})
    WriteFile(content / "scenes" / (std::string(name) + ".json"), room);
  // It has no start position either, and the scan still succeeds, so files with other names are
  // skipped rather than checked.
  WriteFile(content / "scenes" / "TestRoom.json", R"({"objects": []})");  // not a room of the list
  RoomListScan scan;
  std::string error;
  ASSERT_TRUE(ScanRoomScenes(content.Path(), scan, error)) << error;
  EXPECT_EQ(RoomListRecord(scan).dump(),
            R"({"slots":[["scenes/Room01_Start.json"],["scenes/Room02_a.json","scenes/Room02_b.json"],)"
            R"(["scenes/Room03_Boss.json"]]})");

  // From here each step builds on the files left by the one before. Slot 5 without slot 4 is a
  // gap, and filling slot 4 badly brings out the next error.
  WriteFile(content / "scenes" / "Room05_a.json", room);
  EXPECT_FALSE(ScanRoomScenes(content.Path(), scan, error));
  EXPECT_EQ(error, "no room scene for slot 4 (Room04_<label>.json), though slot 5 has one");
  WriteFile(content / "scenes" / "Room04_a.json", R"({"objects": [{"name": "Floor"}]})");
  EXPECT_FALSE(ScanRoomScenes(content.Path(), scan, error));
  EXPECT_EQ(error, "scenes/Room04_a.json: no TamoNetworkStartPosition, so no player could be placed in it");
  WriteFile(content / "scenes" / "Room04_a.json", "{");
  EXPECT_FALSE(ScanRoomScenes(content.Path(), scan, error));
  EXPECT_EQ(error, "scenes/Room04_a.json: not valid JSON");
  EXPECT_EQ(scan.slots.size(), 3u);  // a failed scan leaves the last good one alone
}

// Slot 0 stands for a file that is not a room scene. The number may have one digit or two, but the
// number, a label after the underscore and the .json ending are all required.
TEST(RoomListAuthoringTool, KnowsARoomSceneByItsName) {
  for (const auto& [name, slot] : std::vector<std::pair<std::string, int>>{{"Room01_Start.json", 1},
                                                                           {"Room12_b.json", 12},
                                                                           {"Room3_x.json", 3},
                                                                           {"Room01.json", 0},
                                                                           {"Room01_.json", 0},
                                                                           {"Room_a.json", 0},
                                                                           {"RoomA_a.json", 0},
                                                                           {"Room01_a.txt", 0},
                                                                           {"TestRoom.json", 0}})
    EXPECT_EQ(SlotOfRoomScene(name), slot) << name;
}

}  // namespace
}  // namespace tamo::roomgen
