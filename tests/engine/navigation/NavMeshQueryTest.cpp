/*
 * Queries one loaded mesh, a walled room plus an island no path leads to, for paths, nearest
 * points, rays and slides. Expected positions derive from the wall's constants and the agent
 * radius, with a tolerance because the mesh edge follows the build grid. Each kind of query is
 * also asked about a place far from the mesh or out of reach, where it must report that instead of
 * a made-up point.
 */
#include <gtest/gtest.h>

#include "TestRooms.h"

namespace tamo::engine::test {
namespace {

class NavMeshQuery : public ::testing::Test {
 protected:
  // Each test gets a mesh of its own. A fatal failure here makes gtest skip the test body, so the
  // bodies use the pointer without checking it.
  void SetUp() override {
    mesh = LoadOrFail(BuildOrFail(WallRoomWithIsland()));
    ASSERT_NE(mesh, nullptr);
  }
  std::unique_ptr<NavMesh> mesh;
};

// The south side of the wall that an agent's centre can reach.
constexpr float kSouthLimit = kWallZ - kWallHalfThickness - 0.5f;

TEST_F(NavMeshQuery, PathAroundTheWallGoesThroughTheGap) {
  const Vector3 from{4, 0, 4}, to{4, 0, 16};
  const NavPath path = mesh->FindPath(from, to);
  ASSERT_EQ(path.status, NavPathStatus::Complete);
  ASSERT_GE(path.corners.size(), 3u);
  EXPECT_LT(Vector3::Distance(path.corners.front(), from), 0.05f);
  EXPECT_LT(Vector3::Distance(path.corners.back(), to), 0.05f);
  for (std::size_t i = 1; i < path.corners.size(); ++i)
    EXPECT_FALSE(CrossesWall(path.corners[i - 1], path.corners[i], 0.4f))
        << path.corners[i - 1].ToString() << " -> " << path.corners[i].ToString();
  // Going round means at least out to the wall's end and back: far longer than 12 m.
  EXPECT_GT(path.Length(), 2 * Vector3::Distance({4, 0, 10}, {kWallEndX, 0, 10}) + 4);
}

TEST_F(NavMeshQuery, UnreachableEndGivesAPartialPathToTheClosestReachablePoint) {
  // The target lies on the island, which has mesh of its own but no link to the room. That makes
  // the result Partial, unlike a target with no mesh near it, which is Invalid.
  const NavPath path = mesh->FindPath({4, 0, 4}, {32, 0, 2});
  ASSERT_EQ(path.status, NavPathStatus::Partial);
  ASSERT_FALSE(path.corners.empty());
  EXPECT_TRUE(mesh->IsOnMesh(path.corners.back()));
  EXPECT_LT(path.corners.back().x, 20);  // still in the main room
}

TEST_F(NavMeshQuery, PathWithAnEndFarFromTheMeshIsInvalid) {
  const NavPath path = mesh->FindPath({4, 0, 4}, {100, 0, 100});
  EXPECT_EQ(path.status, NavPathStatus::Invalid);
  EXPECT_TRUE(path.corners.empty());
  EXPECT_EQ(path.Length(), 0);
}

TEST_F(NavMeshQuery, ClosestPointOfAPointInsideTheWallIsBesideIt) {
  // The 0.1 m offset decides the side: from z 9.9 the south edge at 9.3 is 0.6 m away, the north
  // edge at 10.7 is 0.8 m. From the exact middle both would be equally near.
  const auto nearest = mesh->ClosestPoint({4, 0, kWallZ - 0.1f});
  ASSERT_TRUE(nearest.has_value());
  EXPECT_TRUE(mesh->IsOnMesh(*nearest));
  EXPECT_NEAR(nearest->z, kSouthLimit, 0.15f);
  EXPECT_FALSE(mesh->ClosestPoint({100, 0, 100}).has_value());
}

TEST_F(NavMeshQuery, SamplePositionFindsOnlyWithinTheDistance) {
  // From the middle of the wall the mesh starts 0.7 m away, half the thickness plus the agent
  // radius, which lies between the two distances tried.
  const Vector3 inWall{4, 0, kWallZ};
  EXPECT_FALSE(mesh->SamplePosition(inWall, 0.3f).has_value());
  const auto found = mesh->SamplePosition(inWall, 1.5f);
  ASSERT_TRUE(found.has_value());
  EXPECT_LE(Vector3::Distance(*found, inWall), 1.5f);
  EXPECT_TRUE(mesh->IsOnMesh(*found));
}

TEST_F(NavMeshQuery, RaycastStopsAtTheWallAndPassesOpenFloor) {
  const auto blocked = mesh->Raycast({4, 0, 4}, {4, 0, 16});
  ASSERT_TRUE(blocked.has_value());
  EXPECT_TRUE(blocked->hit);
  EXPECT_NEAR(blocked->position.z, kSouthLimit, 0.15f);
  EXPECT_NEAR(blocked->normal.z, -1, 0.01f);
  EXPECT_NEAR(blocked->distance, kSouthLimit - 4, 0.15f);

  const auto open = mesh->Raycast({4, 0, 4}, {12, 0, 6});
  ASSERT_TRUE(open.has_value());
  EXPECT_FALSE(open->hit);
  EXPECT_LT(Vector3::Distance(open->position, {12, 0, 6}), 0.05f);
  EXPECT_EQ(open->normal, Vector3::Zero());

  EXPECT_FALSE(mesh->Raycast({100, 0, 100}, {4, 0, 4}).has_value());
}

TEST_F(NavMeshQuery, MoveAlongSurfaceSlidesAlongTheWall) {
  // Heading north-east into the wall: the wall stops the north part, the east part goes on.
  const auto reached = mesh->MoveAlongSurface({4, 0, 8}, {6, 0, 11});
  ASSERT_TRUE(reached.has_value());
  EXPECT_TRUE(mesh->IsOnMesh(*reached));
  // Stopping at first contact would end near x 4.87, since z 9.3 is reached after 1.3 of the 3 m
  // north. Reaching x 6 shows the slide.
  EXPECT_NEAR(reached->z, kSouthLimit, 0.15f);
  EXPECT_NEAR(reached->x, 6, 0.15f);
  EXPECT_FALSE(mesh->MoveAlongSurface({100, 0, 100}, {4, 0, 4}).has_value());
}

TEST_F(NavMeshQuery, IsOnMeshTellsFloorFromWallEdgesAndAir) {
  struct Case {
    Vector3 point;
    bool onMesh;
  };
  // The point 0.3 above the floor still counts as on the mesh, the one 3 above does not. At x 25
  // lies the gap between room and island.
  const Case cases[] = {
      {{4, 0, 4}, true},       {{4, 0.3f, 4}, true}, {{4, 3, 4}, false},  {{4, 0, kWallZ}, false},
      {{18, 0, kWallZ}, true}, {{32, 0, 2}, true},   {{25, 0, 2}, false}, {{-1, 0, 4}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(mesh->IsOnMesh(c.point), c.onMesh) << c.point.ToString();
}

}  // namespace
}  // namespace tamo::engine::test
