/*
 * Builds meshes from floors and boxes in code, loads the resulting blobs and probes single points
 * to see which floor is left for the agent's centre. Probes come in pairs, one that must be on the
 * mesh and one that must not, so a mesh that covers everything or nothing fails. The last test
 * feeds in unusable input and settings and expects an error text with an empty blob.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestRooms.h"

namespace tamo::engine::test {
namespace {

TEST(NavMeshBuild, RoomWithWallBuildsAWalkableMeshAroundTheWall) {
  const NavMeshBuildResult result = BuildNavMesh(WallRoom());
  ASSERT_TRUE(result.Ok()) << result.error;
  EXPECT_GT(result.polygonCount, 0);
  const auto mesh = LoadOrFail(result.blob);
  ASSERT_NE(mesh, nullptr);
  EXPECT_FLOAT_EQ(mesh->AgentRadius(), 0.5f);
  EXPECT_TRUE(mesh->IsOnMesh({4, 0, 4}));
  EXPECT_TRUE(mesh->IsOnMesh({18, 0, 10}));     // the gap
  EXPECT_FALSE(mesh->IsOnMesh({4, 0, 10}));     // inside the wall
  // The wall's north face is at z 10.2 and the agent radius is 0.5, so floor for its centre starts
  // again near 10.7, just beyond this probe.
  EXPECT_FALSE(mesh->IsOnMesh({4, 0, 10.6f}));  // within an agent radius of it
  EXPECT_FALSE(mesh->IsOnMesh({4, 2, 10}));     // on top of it
  EXPECT_FALSE(mesh->IsOnMesh({0.2f, 0, 4}));   // within an agent radius of the room's edge
}

TEST(NavMeshBuild, SameInputGivesTheSameBytes) {
  // Two separate builds are compared byte for byte, so nothing that varies between runs of the
  // builder, such as an address or uninitialised padding, may get into the blob.
  EXPECT_EQ(BuildNavMesh(WallRoom()).blob, BuildNavMesh(WallRoom()).blob);
}

TEST(NavMeshBuild, ObstacleTopsAreNeverWalkableEvenWhenLowEnoughToStepOn) {
  NavMeshBuildInput input;
  input.AddFloorRect(0, 0, 20, 20);
  input.AddObstacle(NavBox::FromMinMax({8, 0, 8}, {12, 0.2f, 12}));  // lower than the agent's climb
  const auto mesh = LoadOrFail(BuildOrFail(input));
  ASSERT_NE(mesh, nullptr);
  EXPECT_FALSE(mesh->IsOnMesh({10, 0.2f, 10}));
  EXPECT_FALSE(mesh->IsOnMesh({10, 0, 10}));
  EXPECT_TRUE(mesh->IsOnMesh({6, 0, 10}));
}

TEST(NavMeshBuild, ObstacleYawTurnsForwardTowardsRight) {
  // A 10 m long thin wall, turned 45 degrees: its far end points to +x +z.
  NavMeshBuildInput input;
  input.AddFloorRect(0, 0, 20, 20);
  // Half the length is 5 m, which at 45 degrees puts the ends near (13.54, 13.54) and (6.46,
  // 6.46). A turn the other way would lay the wall through (13, 7) and (7, 13) and swap all four
  // results below.
  input.AddObstacle({{10, 1, 10}, {0.4f, 2, 10}, 45});
  const auto mesh = LoadOrFail(BuildOrFail(input));
  ASSERT_NE(mesh, nullptr);
  EXPECT_FALSE(mesh->IsOnMesh({13, 0, 13}));
  EXPECT_FALSE(mesh->IsOnMesh({7, 0, 7}));
  EXPECT_TRUE(mesh->IsOnMesh({13, 0, 7}));
  EXPECT_TRUE(mesh->IsOnMesh({7, 0, 13}));
}

TEST(NavMeshBuild, FloorTrianglesWalkFromAboveWhateverTheirWinding) {
  NavMeshBuildInput input;
  input.AddFloorTriangle({0, 0, 0}, {10, 0, 0}, {0, 0, 10});    // faces down as given
  input.AddFloorTriangle({10, 0, 0}, {0, 0, 10}, {10, 0, 10});  // faces up as given
  const auto mesh = LoadOrFail(BuildOrFail(input));
  ASSERT_NE(mesh, nullptr);
  // The triangles meet on the line x + z = 10. The sums 6 and 14 put one probe in each, so losing
  // either triangle shows.
  EXPECT_TRUE(mesh->IsOnMesh({3, 0, 3}));
  EXPECT_TRUE(mesh->IsOnMesh({7, 0, 7}));
}

TEST(NavMeshBuild, BadInputIsRefusedWithAMessage) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    NavMeshBuildInput input;
    NavMeshBuildSettings settings;
    const char* message;
  };
  NavMeshBuildSettings zeroCell;
  zeroCell.cellSize = 0;
  NavMeshBuildSettings tinyLimit;
  // A 20 by 20 m floor would fit into 100 cells only if each were 2 m wide.
  tinyLimit.maxCells = 100;
  NavMeshBuildInput badIndex = WallRoom();
  badIndex.floorTriangles.back() = 99;
  NavMeshBuildInput nanVertex = WallRoom();
  nanVertex.floorVertices[0].x = nan;
  NavMeshBuildInput flatBox = WallRoom();
  flatBox.obstacles[0].size.y = 0;
  NavMeshBuildInput narrow;
  // Valid input that fails late: the agent radius of 0.5 m comes off both sides, 1 m in all, and
  // 0.8 m of floor cannot give that.
  narrow.AddFloorRect(0, 0, 0.8f, 0.8f);
  const Case cases[] = {
      {"no floor", NavMeshBuildInput{}, {}, "no walkable floor"},
      {"index out of range", badIndex, {}, "out of range"},
      {"vertex not finite", nanVertex, {}, "not a finite number"},
      {"box without height", flatBox, {}, "size that is not above 0"},
      {"zero cell size", WallRoom(), zeroCell, "cell size"},
      {"grid over the limit", WallRoom(), tinyLimit, "more than the limit"},
      {"floor narrower than the agent", narrow, {}, "no walkable area is left"},
  };
  for (const Case& c : cases) {
    const NavMeshBuildResult result = BuildNavMesh(c.input, c.settings);
    EXPECT_FALSE(result.Ok()) << c.name;
    EXPECT_TRUE(result.blob.Empty()) << c.name;
    EXPECT_NE(result.error.find(c.message), std::string::npos) << c.name << ": " << result.error;
  }
}

}  // namespace
}  // namespace tamo::engine::test
