#pragma once

#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshBlob.h"

namespace tamo::engine {

// A solid box that blocks walking: a wall, a crate, a pillar. `center` is the middle of
// the box, `size` its full extent along its own axes, `yawDegrees` its turn about the
// world's up axis (positive turns +z towards +x, as seen from above in our left-handed world).
struct NavBox {
  Vector3 center;
  Vector3 size{1, 1, 1};
  float yawDegrees = 0;

  // An axis-aligned box from its two corners, in any order.
  static NavBox FromMinMax(Vector3 a, Vector3 b);
};

// The geometry of one room. Floor triangles face up whatever their winding (a floor is
// walked on from above); boxes are solid and never walkable, their tops included.
struct NavMeshBuildInput {
  std::vector<Vector3> floorVertices;
  std::vector<int> floorTriangles;  // three indices into floorVertices per triangle
  std::vector<NavBox> obstacles;

  // A flat floor rectangle at height y between two corners on the ground plane.
  void AddFloorRect(float minX, float minZ, float maxX, float maxZ, float y = 0);
  void AddFloorTriangle(Vector3 a, Vector3 b, Vector3 c);
  void AddObstacle(NavBox box) { obstacles.push_back(box); }
};

// Distances in metres, angles in degrees. The defaults fit a top-down room of about
// 30 x 30 m walked by characters of radius 0.5 and height 2.
struct NavMeshBuildSettings {
  float cellSize = 0.1f;       // horizontal voxel size: the mesh follows walls to about this
  float cellHeight = 0.1f;     // vertical voxel size
  float agentRadius = 0.5f;    // walkable area keeps this far from walls and edges
  float agentHeight = 2.0f;    // headroom an agent needs
  float agentMaxClimb = 0.4f;  // step height an agent walks up
  float agentMaxSlope = 45.0f;
  float regionMinSize = 4.0f;     // side in cells below which an island region is dropped
  float regionMergeSize = 20.0f;  // side in cells below which regions merge into neighbours
  float edgeMaxLength = 12.0f;
  float edgeMaxError = 1.3f;          // in cells
  float detailSampleDistance = 6.0f;  // in cells
  float detailSampleMaxError = 1.0f;  // in cell heights
  int maxCells = 4096 * 4096;         // refuses absurd grids instead of exhausting memory
};

struct NavMeshBuildResult {
  NavMeshBlob blob;
  std::string error;  // empty when the build succeeded
  int polygonCount = 0;

  bool Ok() const { return error.empty(); }
};

// Recast's whole pipeline on one tile: rasterise, filter, erode by the agent radius,
// partition, trace contours, build the polygon and detail meshes, then Detour's tile data.
NavMeshBuildResult BuildNavMesh(const NavMeshBuildInput& input, const NavMeshBuildSettings& settings = {});

}  // namespace tamo::engine
