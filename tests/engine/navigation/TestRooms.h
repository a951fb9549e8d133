#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuild.h"

namespace tamo::engine::test {

// A 20 x 20 m room with a wall across the middle (z = 10) from the west side to x = 16,
// leaving a 4 m gap at the east end. Walkable cells keep 0.5 m from the wall and the edges.
inline constexpr float kWallZ = 10;
inline constexpr float kWallHalfThickness = 0.2f;
inline constexpr float kWallEndX = 16;

inline NavMeshBuildInput WallRoom() {
  NavMeshBuildInput input;
  input.AddFloorRect(0, 0, 20, 20);
  input.AddObstacle(
      NavBox::FromMinMax({0, 0, kWallZ - kWallHalfThickness}, {kWallEndX, 2, kWallZ + kWallHalfThickness}));
  return input;
}

// The wall room plus a separate 4 x 4 m island floor that no path reaches.
inline NavMeshBuildInput WallRoomWithIsland() {
  NavMeshBuildInput input = WallRoom();
  input.AddFloorRect(30, 0, 34, 4);
  return input;
}

inline NavMeshBlob BuildOrFail(const NavMeshBuildInput& input) {
  NavMeshBuildResult result = BuildNavMesh(input);
  EXPECT_TRUE(result.Ok()) << result.error;
  return result.blob;
}

inline std::unique_ptr<NavMesh> LoadOrFail(const NavMeshBlob& blob) {
  std::string error;
  std::unique_ptr<NavMesh> mesh = NavMesh::Load(blob.bytes, error);
  EXPECT_NE(mesh, nullptr) << error;
  return mesh;
}

// Mesh heights follow the voxel grid, so points on it match the floor to a few millimetres.
inline ::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance = 0.02f) {
  if (Vector3::Distance(actual, expected) <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << actual.ToString() << " is not within " << tolerance << " of " << expected.ToString();
}

// Ground-plane distance from a point to the wall; 0 inside it.
inline float DistanceToWall(Vector3 p) {
  const float dx = std::max({0.0f - p.x, 0.0f, p.x - kWallEndX});
  const float dz = std::max({kWallZ - kWallHalfThickness - p.z, 0.0f, p.z - kWallZ - kWallHalfThickness});
  return std::sqrt(dx * dx + dz * dz);
}

// Whether a segment comes closer than `margin` to the wall (or passes through it).
inline bool CrossesWall(Vector3 a, Vector3 b, float margin = 0) {
  for (int i = 0; i <= 200; ++i) {
    const float d = DistanceToWall(Vector3::Lerp(a, b, static_cast<float>(i) / 200));
    if (d <= 0 || d < margin) return true;
  }
  return false;
}

}  // namespace tamo::engine::test
