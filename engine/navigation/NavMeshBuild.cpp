/*
 * Turns a room's floor triangles and solid boxes into one Detour tile, wrapped in a NavMeshBlob.
 * The input is checked and flattened into one triangle list, floors first and boxes after, and the
 * split between them decides what may become walkable. The list is then rasterised into height
 * cells, cut down to where the agent fits, traced into polygons and packed. Each stage reads what
 * earlier ones made, so their order is fixed. The first failure ends the build with a reason in
 * the result's error and an empty blob.
 */
#include "engine/navigation/NavMeshBuild.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace tamo::engine {
namespace {

// Collects Recast's error lines so a failed build can say what went wrong.
class BuildContext final : public rcContext {
 public:
  // Passing true turns logging on; with it off, rcContext drops messages before they reach doLog.
  BuildContext() : rcContext(true) {}
  const std::string& Errors() const { return _errors; }

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category != RC_LOG_ERROR) return;
    if (!_errors.empty()) _errors += "; ";
    // Appends by length, treating a negative one as 0, since a negative int cast to size_t would
    // become a huge count.
    _errors.append(msg, static_cast<std::size_t>(std::max(len, 0)));
  }

 private:
  std::string _errors;
};

// Recast objects come from its own allocators and must go back through the matching free function,
// so a plain delete would be wrong. Overloading by type lets one deleter serve all the smart
// pointers below.
struct RecastFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastFree>;

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Returns an empty string when the settings are usable, otherwise the first problem found. The
// cell sizes must be above 0 because BuildNavMesh divides by them.
std::string CheckSettings(const NavMeshBuildSettings& s) {
  const auto positive = [](float v) { return std::isfinite(v) && v > 0; };
  const auto nonNegative = [](float v) { return std::isfinite(v) && v >= 0; };
  if (!positive(s.cellSize) || !positive(s.cellHeight)) return "cell size and cell height must be above 0";
  if (!positive(s.agentHeight)) return "agent height must be above 0";
  if (!nonNegative(s.agentRadius) || !nonNegative(s.agentMaxClimb))
    return "agent radius and climb must be 0 or more";
  // Written as a negated range so that NaN is refused too: both comparisons are false for it.
  if (!(s.agentMaxSlope >= 0 && s.agentMaxSlope < 90))
    return "agent slope must be from 0 to below 90 degrees";
  if (!nonNegative(s.regionMinSize) || !nonNegative(s.regionMergeSize) || !nonNegative(s.edgeMaxLength) ||
      !nonNegative(s.edgeMaxError) || !nonNegative(s.detailSampleDistance) ||
      !nonNegative(s.detailSampleMaxError))
    return "region, edge and detail settings must be 0 or more";
  if (s.maxCells <= 0) return "the cell limit must be above 0";
  return {};
}

// Floor and obstacle triangles in Recast's flat layout, with one area per triangle.
struct Geometry {
  std::vector<float> verts;
  std::vector<int> tris;
  // Floor triangles occupy the front of `tris`, and this count marks where obstacle triangles
  // begin.
  int floorTriangleCount = 0;
  // Each obstacle's outline on the ground plane and its height range, to clear its cells.
  struct Footprint {
    float verts[12];
    float minY, maxY;
  };
  std::vector<Footprint> footprints;

  int AddVertex(Vector3 v) {
    verts.insert(verts.end(), {v.x, v.y, v.z});
    return static_cast<int>(verts.size() / 3) - 1;
  }
  int VertexCount() const { return static_cast<int>(verts.size() / 3); }
  int TriangleCount() const { return static_cast<int>(tris.size() / 3); }
};

// Needs an empty `geometry`: vertices are copied in input order from index 0, so the input's
// indices can be used unchanged. Must run before AddObstacles for the same reason.
std::string AddFloor(const NavMeshBuildInput& input, Geometry& geometry) {
  if (input.floorTriangles.empty()) return "no walkable floor geometry";
  if (input.floorTriangles.size() % 3 != 0) return "floor triangle indices are not a multiple of 3";
  for (Vector3 v : input.floorVertices) {
    if (!Finite(v)) return "a floor vertex is not a finite number";
    geometry.AddVertex(v);
  }
  const int count = static_cast<int>(input.floorVertices.size());
  for (std::size_t i = 0; i < input.floorTriangles.size(); i += 3) {
    int a = input.floorTriangles[i], b = input.floorTriangles[i + 1], c = input.floorTriangles[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count)
      return "floor triangle " + std::to_string(i / 3) + " names a vertex out of range";
    const Vector3 pa = input.floorVertices[static_cast<std::size_t>(a)];
    // The sign of the normal's y tells which way the triangle faces. For (0,0,0), (1,0,0), (0,0,1)
    // it is -1, so the last two corners are swapped and it becomes +1.
    const Vector3 normal = Vector3::Cross(input.floorVertices[static_cast<std::size_t>(b)] - pa,
                                          input.floorVertices[static_cast<std::size_t>(c)] - pa);
    if (normal.y < 0) std::swap(b, c);  // Recast takes the winding as facing: make floors face up
    geometry.tris.insert(geometry.tris.end(), {a, b, c});
  }
  // Taken while only floors are in the list; BuildNavMesh uses it to split floors from obstacles.
  geometry.floorTriangleCount = geometry.TriangleCount();
  return {};
}

// Adds 8 vertices and 12 triangles per box, plus its footprint. The face table assumes vertices 0
// to 3 are the bottom corners and 4 to 7 the top ones in the same order, so the loops below must
// keep that order. The winding does not matter, because these triangles are never marked walkable.
std::string AddObstacles(const NavMeshBuildInput& input, Geometry& geometry) {
  static constexpr int kFaces[12][3] = {{0, 1, 2}, {0, 2, 3}, {4, 6, 5}, {4, 7, 6}, {0, 4, 5}, {0, 5, 1},
                                        {1, 5, 6}, {1, 6, 2}, {2, 6, 7}, {2, 7, 3}, {3, 7, 4}, {3, 4, 0}};
  for (std::size_t i = 0; i < input.obstacles.size(); ++i) {
    const NavBox& box = input.obstacles[i];
    if (!Finite(box.center) || !Finite(box.size) || !std::isfinite(box.yawDegrees))
      return "obstacle " + std::to_string(i) + " is not made of finite numbers";
    if (box.size.x <= 0 || box.size.y <= 0 || box.size.z <= 0)
      return "obstacle " + std::to_string(i) + " has a size that is not above 0";
    const float yaw = box.yawDegrees * Mathf::Deg2Rad;
    const float c = std::cos(yaw), s = std::sin(yaw);
    const Vector3 half = box.size * 0.5f;
    const int base = geometry.VertexCount();
    // The reference holds only until the next emplace_back on `footprints`, which comes with the
    // next box.
    Geometry::Footprint& footprint = geometry.footprints.emplace_back();
    footprint.minY = box.center.y - half.y;
    footprint.maxY = box.center.y + half.y;
    for (int level = 0; level < 2; ++level) {
      const float y = box.center.y + (level == 0 ? -half.y : half.y);
      const float corners[4][2] = {
          {-half.x, -half.z}, {-half.x, half.z}, {half.x, half.z}, {half.x, -half.z}};
      for (int k = 0; k < 4; ++k) {
        const float lx = corners[k][0], lz = corners[k][1];
        // Turns the local corner about the vertical axis, then moves it to the box's centre. At a
        // yaw of 90 degrees the local point (0, 1) lands at +1 in x, which is the +z towards +x
        // turn NavBox promises.
        const Vector3 v{box.center.x + lx * c + lz * s, y, box.center.z - lx * s + lz * c};
        geometry.AddVertex(v);
        // Both levels have the same outline, so the bottom corners are enough for the footprint.
        if (level > 0) continue;
        footprint.verts[k * 3] = v.x;
        footprint.verts[k * 3 + 1] = v.y;
        footprint.verts[k * 3 + 2] = v.z;
      }
    }
    for (const auto& face : kFaces)
      geometry.tris.insert(geometry.tris.end(), {base + face[0], base + face[1], base + face[2]});
  }
  return {};
}

}  // namespace

// Sorts each axis on its own, so any two opposite corners work: (2,0,5) and (0,1,3) give centre
// (1,0.5,4) and size (2,1,2). Corners that agree on an axis give a size of 0 there, which
// AddObstacles refuses.
NavBox NavBox::FromMinMax(Vector3 a, Vector3 b) {
  const Vector3 lo{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
  const Vector3 hi{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
  return {(lo + hi) * 0.5f, hi - lo, 0};
}

// Splits the rectangle along one diagonal; with 4 vertices already present the triangles are 4,5,6
// and 4,6,7. Giving the bounds of one axis in reverse flips the winding, which AddFloor corrects.
void NavMeshBuildInput::AddFloorRect(float minX, float minZ, float maxX, float maxZ, float y) {
  const int base = static_cast<int>(floorVertices.size());
  floorVertices.insert(floorVertices.end(),
                       {{minX, y, minZ}, {minX, y, maxZ}, {maxX, y, maxZ}, {maxX, y, minZ}});
  floorTriangles.insert(floorTriangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void NavMeshBuildInput::AddFloorTriangle(Vector3 a, Vector3 b, Vector3 c) {
  const int base = static_cast<int>(floorVertices.size());
  floorVertices.insert(floorVertices.end(), {a, b, c});
  floorTriangles.insert(floorTriangles.end(), {base, base + 1, base + 2});
}

NavMeshBuildResult BuildNavMesh(const NavMeshBuildInput& input, const NavMeshBuildSettings& settings) {
  NavMeshBuildResult result;
  // Moves the shared result out, so its value must be returned at once and `result` not used
  // again. The blob and polygon count are filled in only at the very end, so a failed result still
  // has their defaults.
  const auto fail = [&result](std::string text) {
    result.error = "navmesh build failed: " + std::move(text);
    return std::move(result);
  };
  if (std::string problem = CheckSettings(settings); !problem.empty()) return fail(problem);
  Geometry geometry;
  if (std::string problem = AddFloor(input, geometry); !problem.empty()) return fail(problem);
  if (std::string problem = AddObstacles(input, geometry); !problem.empty()) return fail(problem);

  rcConfig cfg{};
  cfg.cs = settings.cellSize;
  cfg.ch = settings.cellHeight;
  cfg.walkableSlopeAngle = settings.agentMaxSlope;
  // Height and radius round up and climb rounds down, so rounding to whole cells never grants less
  // clearance or a higher step than asked. With the defaults, 2.0, 0.4 and 0.5 at 0.1 per cell
  // become 20, 4 and 5 cells.
  cfg.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(settings.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(settings.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = settings.edgeMaxError;
  // The settings give the side of a square in cells and Recast wants an area: 4 becomes 16 and 20
  // becomes 400.
  cfg.minRegionArea = static_cast<int>(settings.regionMinSize * settings.regionMinSize);
  cfg.mergeRegionArea = static_cast<int>(settings.regionMergeSize * settings.regionMergeSize);
  cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  // A distance under 0.9 becomes 0, which Recast takes as no extra height sampling.
  cfg.detailSampleDist = settings.detailSampleDistance < 0.9f ? 0 : cfg.cs * settings.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * settings.detailSampleMaxError;
  // AddFloor has ensured there is at least one vertex, which this call reads unchecked. The bounds
  // cover boxes as well as floors, so a box far from the floor enlarges the grid and counts
  // towards the cell limit.
  rcCalcBounds(geometry.verts.data(), geometry.VertexCount(), cfg.bmin, cfg.bmax);
  // Recast puts a span's top on the cell boundary at or above the surface; a floor exactly
  // a whole number of cells above the grid's base would land a full cell high through float
  // rounding. Starting the grid just under one cell below the lowest point keeps it flush.
  cfg.bmin[1] -= cfg.ch * 0.999f;
  cfg.bmax[1] += settings.agentHeight;
  const double cellsX = std::ceil((cfg.bmax[0] - cfg.bmin[0]) / cfg.cs);
  const double cellsZ = std::ceil((cfg.bmax[2] - cfg.bmin[2]) / cfg.cs);
  // Compared as doubles before the grid is sized, so a huge span cannot overflow an int first. A
  // 30 x 30 m room at 0.1 is about 300 x 300, or 90,000 cells.
  if (cellsX * cellsZ > settings.maxCells)
    return fail("the geometry spans " + std::to_string(static_cast<long long>(cellsX)) + " x " +
                std::to_string(static_cast<long long>(cellsZ)) + " cells, more than the limit of " +
                std::to_string(settings.maxCells));
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  BuildContext ctx;
  const auto recastFailed = [&](const char* step) {
    return fail(std::string(step) + " failed: " + ctx.Errors());
  };
  RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return recastFailed("creating the heightfield");
  // Floors first, then obstacles with no merge slack: Recast favours a walkable span over an
  // unwalkable one whose top is within the slack, which would turn a crate's top into floor.
  std::vector<unsigned char> areas(static_cast<std::size_t>(geometry.TriangleCount()), RC_NULL_AREA);
  // Only the floor part of the list is offered for marking. Floor triangles steeper than the slope
  // limit, and all obstacle triangles, keep RC_NULL_AREA: they are solid but not walkable.
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geometry.verts.data(), geometry.VertexCount(),
                          geometry.tris.data(), geometry.floorTriangleCount, areas.data());
  const int obstacleTriangles = geometry.TriangleCount() - geometry.floorTriangleCount;
  // The second call starts past the floors: three indices per triangle in `tris`, but one entry
  // per triangle in `areas`. Vertices are shared, so both calls pass the full array.
  if (!rcRasterizeTriangles(&ctx, geometry.verts.data(), geometry.VertexCount(), geometry.tris.data(),
                            areas.data(), geometry.floorTriangleCount, *solid, cfg.walkableClimb) ||
      (obstacleTriangles > 0 &&
       !rcRasterizeTriangles(&ctx, geometry.verts.data(), geometry.VertexCount(),
                             geometry.tris.data() + geometry.floorTriangleCount * 3,
                             areas.data() + geometry.floorTriangleCount, obstacleTriangles, *solid, 0)))
    return recastFailed("rasterising");
  // This filter can make an unwalkable span walkable when its top is within the climb of a
  // walkable span below it. The clearing of box outlines comes later and so has the last word on
  // those cells.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  RecastPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return recastFailed("compacting the heightfield");
  // The compact heightfield holds its own data, so the larger grid can be freed before the
  // remaining stages allocate theirs.
  solid.reset();
  // A box flush with the floor merges into the floor's span whatever the slack: clear the
  // cells under every box outline as well.
  for (const Geometry::Footprint& f : geometry.footprints)
    rcMarkConvexPolyArea(&ctx, f.verts, 4, f.minY, f.maxY + cfg.ch, RC_NULL_AREA, *chf);
  // Runs after the boxes are cleared so that the radius is kept from them as well as from floor
  // edges. Eroding first would leave walkable cells right against a box.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
    return recastFailed("eroding by the agent radius");
  if (!rcBuildDistanceField(&ctx, *chf)) return recastFailed("building the distance field");
  // Reads the distance field built just above. The border size is 0 because the whole room is one
  // tile with no neighbours to match.
  if (!rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return recastFailed("building regions");

  RecastPtr<rcContourSet> contours(rcAllocContourSet());
  if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
    return recastFailed("tracing contours");
  RecastPtr<rcPolyMesh> mesh(rcAllocPolyMesh());
  if (!mesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *mesh))
    return recastFailed("building the polygon mesh");
  // Recast can succeed and still produce nothing, so this case has its own message. A strip of
  // floor 0.8 wide, for example, vanishes at a radius of 0.5, which is taken from both sides.
  if (mesh->npolys == 0)
    return fail("no walkable area is left after keeping the agent radius clear of walls and edges");
  // Polygons store vertex indices in 16 bits with 0xffff reserved, and Detour refuses a mesh this
  // large.
  if (mesh->nverts >= 0xffff) return fail("the polygon mesh has too many vertices for one tile");
  RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
  if (!detail ||
      !rcBuildPolyMeshDetail(&ctx, *mesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail))
    return recastFailed("building the detail mesh");

  // Every walkable polygon passes the default query filter, which wants a flag bit set.
  for (int i = 0; i < mesh->npolys; ++i) mesh->flags[i] = mesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

  // The parameters only borrow the arrays of `mesh` and `detail`, so both must stay alive until
  // dtCreateNavMeshData returns.
  dtNavMeshCreateParams params{};
  params.verts = mesh->verts;
  params.vertCount = mesh->nverts;
  params.polys = mesh->polys;
  params.polyAreas = mesh->areas;
  params.polyFlags = mesh->flags;
  params.polyCount = mesh->npolys;
  params.nvp = mesh->nvp;
  params.detailMeshes = detail->meshes;
  params.detailVerts = detail->verts;
  params.detailVertsCount = detail->nverts;
  params.detailTris = detail->tris;
  params.detailTriCount = detail->ntris;
  // These three are in world units, unlike the cell counts of the same names in `cfg`: a height of
  // 2.0 here, not 20.
  params.walkableHeight = settings.agentHeight;
  params.walkableRadius = settings.agentRadius;
  params.walkableClimb = settings.agentMaxClimb;
  rcVcopy(params.bmin, mesh->bmin);
  rcVcopy(params.bmax, mesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* tileData = nullptr;
  int tileSize = 0;
  if (!dtCreateNavMeshData(&params, &tileData, &tileSize))
    return fail("Detour could not create the tile data");
  // WrapTileData copies the bytes, so Detour's buffer can be released right after. It has to go
  // through dtFree, the counterpart of the allocator Detour used.
  result.blob = WrapTileData({tileData, static_cast<std::size_t>(tileSize)});
  result.polygonCount = mesh->npolys;
  dtFree(tileData);
  return result;
}

}  // namespace tamo::engine
