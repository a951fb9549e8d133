/*
 * Bakes rooms described in JSON into mesh records, then decodes the Base64 text of a record and
 * loads it, so the whole way from description to usable mesh is covered. Good rooms are checked
 * through queries on the loaded mesh. Bad rooms run as a parameterized suite that expects no blob
 * and an error naming the faulty place. The last test does the same round trip with rooms read
 * from fixture files.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "SceneTestRuntime.h"
#include "engine/navigation/NavRoomBake.h"

namespace tamo::engine::test {
namespace {

using Json = nlohmann::json;

// The wall room of TestRooms.h, as a content tool describes it.
Json WallRoomDescription() {
  // Floor corners are x and z, wall corners x, y and z. The wall stops at x 16 in a room 20 wide,
  // which leaves the gap the path needs.
  return Json::parse(R"({
    "floors": [{"min": [0, 0], "max": [20, 20]}],
    "walls": [{"min": [0, 0, 9.8], "max": [16, 2, 10.2]}]
  })");
}

std::unique_ptr<NavMesh> LoadRecord(const Json& record) {
  std::string error;
  const std::optional<std::vector<std::uint8_t>> bytes =
      FromBase64(record.at("blob").get<std::string>(), error);
  // ASSERT macros only work in functions returning void, so this helper records the failure with
  // EXPECT and returns null. Callers must test the result before using it.
  EXPECT_TRUE(bytes) << error;
  if (!bytes) return nullptr;
  std::unique_ptr<NavMesh> mesh = NavMesh::Load(*bytes, error);
  EXPECT_NE(mesh, nullptr) << error;
  return mesh;
}

TEST(SceneNavBakeTest, ARoomDescriptionBakesIntoARecordThatLoadsWithItsWalls) {
  const NavMeshBuildResult baked = BakeNavRoom(WallRoomDescription());
  ASSERT_TRUE(baked.Ok()) << baked.error;
  const Json record = NavMeshRecord(baked);
  EXPECT_EQ(record.at("polygons").get<int>(), baked.polygonCount);
  std::unique_ptr<NavMesh> mesh = LoadRecord(record);
  ASSERT_NE(mesh, nullptr);

  // Same room as built in code: the wall blocks the straight line, the gap lets a path round it.
  const std::optional<NavRaycastHit> ray = mesh->Raycast({4, 0, 4}, {4, 0, 16});
  ASSERT_TRUE(ray);
  EXPECT_TRUE(ray->hit);
  EXPECT_LT(ray->position.z, kWallZ);
  const NavPath path = mesh->FindPath({4, 0, 4}, {4, 0, 16});
  EXPECT_EQ(path.status, NavPathStatus::Complete);
  EXPECT_GT(path.Length(), 2 * (kWallEndX - 4));
}

TEST(SceneNavBakeTest, TurnedBoxesAndSettingsAreTakenAsWritten) {
  // A 6 m square pillar turned 45 degrees stands in a 20 m room: its corners point along the axes.
  Json room = Json::parse(R"({
    "floors": [{"min": [0, 0], "max": [20, 20], "y": 1}],
    "walls": [{"center": [10, 2, 10], "size": [6, 2, 6], "yaw": 45}],
    "settings": {"agentRadius": 0.3, "cellSize": 0.1}
  })");
  const NavMeshBuildResult baked = BakeNavRoom(room);
  ASSERT_TRUE(baked.Ok()) << baked.error;
  std::unique_ptr<NavMesh> mesh = LoadRecord(NavMeshRecord(baked));
  ASSERT_NE(mesh, nullptr);
  EXPECT_NEAR(mesh->AgentRadius(), 0.3f, 1e-4f);
  EXPECT_FALSE(mesh->IsOnMesh({10, 1, 10}));       // inside the pillar
  // The two probes tell the turn apart from both sides. An unturned box would end at z 13, or 13.3
  // with the agent radius, and leave 13.9 free. At (12.6, 12.6) the turned face is 3 m from the
  // centre and the probe about 3.68, so 0.68 m of clearance exceeds the 0.3 radius.
  EXPECT_FALSE(mesh->IsOnMesh({10, 1, 13.9f}));    // its north corner (at 14.24)
  EXPECT_TRUE(mesh->IsOnMesh({12.6f, 1, 12.6f}));  // where an unturned box would stand
  EXPECT_TRUE(mesh->IsOnMesh({2, 1, 2}));          // the floor at its height
}

struct BadRoom {
  const char* name;
  const char* json;
  const char* error;
};
// gtest finds this overload by argument lookup and prints the case name; its default would dump
// the bytes of the struct.
void PrintTo(const BadRoom& bad, std::ostream* out) { *out << bad.name; }

// A suite of its own, because gtest does not let one suite mix plain TEST cases with a fixture
// class.
class SceneNavBakeBadRoomTest : public ::testing::TestWithParam<BadRoom> {};

TEST_P(SceneNavBakeBadRoomTest, IsRefusedWithThePathOfTheFault) {
  const BadRoom& bad = GetParam();
  // The parse throws on malformed text, so each literal must be valid JSON; the refusal under test
  // is about its content.
  const NavMeshBuildResult baked = BakeNavRoom(Json::parse(bad.json));
  EXPECT_FALSE(baked.Ok());
  EXPECT_TRUE(baked.blob.Empty());
  EXPECT_NE(baked.error.find(bad.error), std::string::npos) << baked.error;
}

// Paths in the expected errors count from zero: /floors/0/min/1 is the second number of the first
// floor's min. The misspelled keys matter because ignoring them would bake a room quietly
// different from the one written, such as one without its walls for "wals". The last argument
// names the tests, so each name must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Rooms, SceneNavBakeBadRoomTest,
    ::testing::Values(
        BadRoom{"NotAnObject", R"([1, 2])", "room: expected an object"},
        BadRoom{"NoFloors", R"({"walls": []})", "missing required key 'floors'"},
        BadRoom{"EmptyFloors", R"({"floors": []})", "/floors: expected at least one floor rectangle"},
        BadRoom{"FlatFloor", R"({"floors": [{"min": [0, 0], "max": [0, 5]}]})",
                "/floors/0: floor rectangle has no area"},
        BadRoom{"FloorWithoutMax", R"({"floors": [{"min": [0, 0]}]})",
                "/floors/0: missing required key 'max'"},
        BadRoom{"FloorCornerNotANumber", R"({"floors": [{"min": [0, "a"], "max": [4, 4]}]})",
                "/floors/0/min/1: expected a number"},
        BadRoom{"UnknownFloorMember", R"({"floors": [{"min": [0, 0], "max": [4, 4], "heigth": 1}]})",
                "/floors/0/heigth: unknown key 'heigth'"},
        BadRoom{"UnknownRoomMember", R"({"floors": [{"min": [0, 0], "max": [4, 4]}], "wals": []})",
                "/wals: unknown key 'wals'"},
        BadRoom{"WallWithoutSize",
                R"({"floors": [{"min": [0, 0], "max": [4, 4]}], "walls": [{"center": [1, 1, 1]}]})",
                "/walls/0: expected min/max or center/size"},
        BadRoom{"WallWithoutMax",
                R"({"floors": [{"min": [0, 0], "max": [4, 4]}], "walls": [{"min": [1, 1, 1]}]})",
                "/walls/0: a box by corners needs min and max"},
        BadRoom{"WallOfNoHeight",
                R"({"floors": [{"min": [0, 0], "max": [4, 4]}],
               "walls": [{"center": [1, 1, 1], "size": [1, 0, 1]}]})",
                "/walls/0/size: sizes must be above 0"},
        BadRoom{"YawNotANumber",
                R"({"floors": [{"min": [0, 0], "max": [4, 4]}],
               "walls": [{"center": [1, 1, 1], "size": [1, 1, 1], "yaw": "n"}]})",
                "/walls/0/yaw: expected a number"},
        BadRoom{"UnknownSetting",
                R"({"floors": [{"min": [0, 0], "max": [4, 4]}], "settings": {"cellsize": 0.1}})",
                "/settings/cellsize: unknown key 'cellsize'"},
        BadRoom{"NegativeCellSize",
                R"({"floors": [{"min": [0, 0], "max": [4, 4]}], "settings": {"cellSize": -1}})", "cell"}),
    [](const ::testing::TestParamInfo<BadRoom>& c) { return std::string(c.param.name); });

TEST(SceneNavBakeTest, TheFixtureRoomsBakeAndTheirRecordsLoad) {
  for (const char* name : {"Corridor", "RoomA", "RoomB"}) {
    // The checks below do not mention the room, so the trace adds its name to their failure
    // messages.
    SCOPED_TRACE(name);
    std::ifstream in(NavigationFixtures() / "rooms" / (std::string(name) + ".json"));
    // With exceptions turned off, an absent or malformed file gives a discarded value, which the
    // next line reports as a plain failure.
    const Json room = Json::parse(in, nullptr, false);
    ASSERT_FALSE(room.is_discarded());
    const NavMeshBuildResult baked = BakeNavRoom(room);
    ASSERT_TRUE(baked.Ok()) << baked.error;
    EXPECT_NE(LoadRecord(NavMeshRecord(baked)), nullptr);
  }
}

}  // namespace
}  // namespace tamo::engine::test
