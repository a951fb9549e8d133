/*
 * Loads a single Detour tile as a mesh and answers path, sampling, ray and sliding queries on it.
 * Load unwraps the blob, copies and checks the tile, then sets up the mesh and the query object
 * that works on it. The queries first turn a free point into a polygon reference through Nearest,
 * and a reference of 0 ends them with their empty result. FindPath, Raycast and MoveAlongSurface
 * use OnPolygon where a computed end point has to be brought back onto a polygon's surface.
 */
#include "engine/navigation/NavMesh.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <cstring>

#include "engine/navigation/NavMath.h"
#include "engine/navigation/NavMeshBlob.h"
#include "engine/navigation/TileDataCheck.h"

namespace tamo::engine {
namespace {

// Bounds the nodes one search can hold; a search that runs out settles for the best polygon it
// reached, which FindPath reports as partial.
constexpr int kMaxQueryNodes = 4096;
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;

}  // namespace

using nav::Arr;
using nav::ToVector;

float NavPath::Length() const {
  if (status == NavPathStatus::Invalid) return 0;
  float length = 0;
  for (std::size_t i = 1; i < corners.size(); ++i) length += Vector3::Distance(corners[i - 1], corners[i]);
  return length;
}

void NavMesh::DetourFree::operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
void NavMesh::DetourFree::operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }

NavMesh::NavMesh() = default;
// Defined here, where dtQueryFilter is a complete type, as its unique_ptr needs that to delete it.
// The query is declared after the mesh and so is destroyed before the mesh it points into.
NavMesh::~NavMesh() = default;

std::unique_ptr<NavMesh> NavMesh::Load(std::span<const std::uint8_t> blob, std::string& error) {
  const auto payload = UnwrapTileData(blob, error);
  if (!payload) return nullptr;
  // Detour keeps pointers into the tile, so it needs its own aligned copy, freed with the mesh.
  auto* data = static_cast<unsigned char*>(dtAlloc(payload->size(), DT_ALLOC_PERM));
  if (!data) {
    error = "navmesh load failed: out of memory";
    return nullptr;
  }
  std::memcpy(data, payload->data(), payload->size());
  // The check runs on the copy, so the bytes checked are the very ones Detour gets.
  if (!CheckTileData({data, payload->size()}, error)) {
    dtFree(data);
    return nullptr;
  }
  std::unique_ptr<NavMesh> mesh(new NavMesh());
  mesh->_mesh.reset(dtAllocNavMesh());
  mesh->_query.reset(dtAllocNavMeshQuery());
  mesh->_filter = std::make_unique<dtQueryFilter>();
  if (!mesh->_mesh || !mesh->_query) {
    dtFree(data);
    error = "navmesh load failed: out of memory";
    return nullptr;
  }
  // The mesh takes the tile only when it accepts it.
  if (dtStatusFailed(mesh->_mesh->init(data, static_cast<int>(payload->size()), DT_TILE_FREE_DATA))) {
    dtFree(data);
    error = "navmesh load failed: Detour refused the tile";
    return nullptr;
  }
  // No dtFree on this failure: with DT_TILE_FREE_DATA the mesh owns the tile since the init above,
  // and freeing it here too would be a double free.
  if (dtStatusFailed(mesh->_query->init(mesh->_mesh.get(), kMaxQueryNodes))) {
    error = "navmesh load failed: could not set up queries";
    return nullptr;
  }
  error.clear();
  return mesh;
}

std::uint32_t NavMesh::Nearest(Vector3 point, Vector3 extents, Vector3& nearest) const {
  dtPolyRef ref = 0;
  nav::Float3 out{};
  if (dtStatusFailed(
          _query->findNearestPoly(Arr(point).data(), Arr(extents).data(), _filter.get(), &ref, out.data())))
    return 0;
  // Detour succeeds with reference 0 when the box holds no polygon. `nearest` is then left as it
  // was, so callers test the reference before they use the point.
  if (ref != 0) nearest = ToVector(out.data());
  return ref;
}

Vector3 NavMesh::OnPolygon(std::uint32_t ref, Vector3 point) const {
  // Starts as the input, so the point comes back unchanged if Detour rejects the reference.
  nav::Float3 out = Arr(point);
  _query->closestPointOnPoly(ref, Arr(point).data(), out.data(), nullptr);
  return ToVector(out.data());
}

NavPath NavMesh::FindPath(Vector3 from, Vector3 to) const {
  NavPath path;
  Vector3 start, end;
  const dtPolyRef startRef = Nearest(from, _extents, start);
  const dtPolyRef endRef = Nearest(to, _extents, end);
  // The early returns hand back the default path, which is Invalid and has no corners; the status
  // is set only once the corners are in.
  if (startRef == 0 || endRef == 0) return path;
  std::vector<dtPolyRef> polys(kMaxPathPolys);
  int polyCount = 0;
  const dtStatus status = _query->findPath(startRef, endRef, Arr(start).data(), Arr(end).data(),
                                           _filter.get(), polys.data(), &polyCount, kMaxPathPolys);
  if (dtStatusFailed(status) || polyCount == 0) return path;
  const bool partial =
      dtStatusDetail(status, DT_PARTIAL_RESULT) || polys[static_cast<std::size_t>(polyCount - 1)] != endRef;
  // The last polygon is compared as well because a path cut off at 1024 polygons ends short of
  // endRef without being flagged as a partial result. The end then moves to the nearest point on
  // the last polygon reached, so the corners finish where the agent can really get to.
  if (partial) end = OnPolygon(polys[static_cast<std::size_t>(polyCount - 1)], end);
  std::vector<float> points(kMaxCorners * 3);
  int cornerCount = 0;
  if (dtStatusFailed(_query->findStraightPath(Arr(start).data(), Arr(end).data(), polys.data(), polyCount,
                                              points.data(), nullptr, nullptr, &cornerCount, kMaxCorners)))
    return path;
  path.corners.reserve(static_cast<std::size_t>(cornerCount));
  for (int i = 0; i < cornerCount; ++i)
    path.corners.push_back(ToVector(&points[static_cast<std::size_t>(i) * 3]));
  path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
  return path;
}

std::optional<Vector3> NavMesh::ClosestPoint(Vector3 point, Vector3 extents) const {
  Vector3 nearest;
  if (Nearest(point, extents, nearest) == 0) return std::nullopt;
  return nearest;
}

std::optional<Vector3> NavMesh::SamplePosition(Vector3 point, float maxDistance) const {
  // Written as a negation so that NaN is turned away along with negative distances.
  if (!(maxDistance >= 0)) return std::nullopt;
  const auto nearest = ClosestPoint(point, {maxDistance, maxDistance, maxDistance});
  // The search box reaches further at its corners than maxDistance. With a limit of 2, a point off
  // by 1.5 on both x and z is inside the box but about 2.12 away, and is refused.
  if (!nearest || Vector3::Distance(*nearest, point) > maxDistance) return std::nullopt;
  return nearest;
}

bool NavMesh::IsOnMesh(Vector3 point, float horizontalTolerance, float verticalTolerance) const {
  const auto nearest = ClosestPoint(point, {horizontalTolerance, verticalTolerance, horizontalTolerance});
  // Tested again because the box picks polygons by their bounds, so the nearest point can lie
  // outside it. With the default tolerances a point 0.3 above the floor passes and one 0.6 above
  // it does not.
  return nearest && nav::DistanceXZ(*nearest, point) <= horizontalTolerance &&
         std::abs(nearest->y - point.y) <= verticalTolerance;
}

std::optional<NavRaycastHit> NavMesh::Raycast(Vector3 from, Vector3 to) const {
  Vector3 start;
  const dtPolyRef startRef = Nearest(from, _extents, start);
  if (startRef == 0) return std::nullopt;
  float t = 0;
  nav::Float3 normal{};
  std::vector<dtPolyRef> visited(kMaxPathPolys);
  int visitedCount = 0;
  if (dtStatusFailed(_query->raycast(startRef, Arr(start).data(), Arr(to).data(), _filter.get(), &t,
                                     normal.data(), visited.data(), &visitedCount, kMaxPathPolys)))
    return std::nullopt;
  NavRaycastHit hit;
  hit.hit = t <= 1;  // Detour reports FLT_MAX when the ray reaches its end
  // t is a fraction of the way from the snapped start: for a ray from x = 0 to x = 8, t = 0.25
  // stops at x = 2.
  const Vector3 stop = hit.hit ? Vector3::LerpUnclamped(start, to, t) : to;
  const dtPolyRef last = visitedCount > 0 ? visited[static_cast<std::size_t>(visitedCount - 1)] : startRef;
  // The ray is followed on the ground plane only, so the stop takes its height from the last
  // polygon it crossed.
  hit.position = OnPolygon(last, stop);
  hit.normal = hit.hit ? ToVector(normal.data()) : Vector3::Zero();
  hit.distance = nav::DistanceXZ(start, hit.position);
  return hit;
}

std::optional<Vector3> NavMesh::MoveAlongSurface(Vector3 from, Vector3 to) const {
  Vector3 start;
  const dtPolyRef startRef = Nearest(from, _extents, start);
  if (startRef == 0) return std::nullopt;
  constexpr int kMaxVisited = 64;
  dtPolyRef visited[kMaxVisited];
  int visitedCount = 0;
  nav::Float3 result{};
  if (dtStatusFailed(_query->moveAlongSurface(startRef, Arr(start).data(), Arr(to).data(), _filter.get(),
                                              result.data(), visited, &visitedCount, kMaxVisited)))
    return std::nullopt;
  const dtPolyRef last = visitedCount > 0 ? visited[visitedCount - 1] : startRef;
  // Detour does not put the slid point at the surface's height, so it is projected onto the
  // polygon where the move ended.
  return OnPolygon(last, ToVector(result.data()));
}

namespace {
// A loaded mesh holds exactly one tile.
const dtMeshHeader& Header(const dtNavMesh& mesh) { return *mesh.getTile(0)->header; }
}  // namespace

// This and the getters below read the tile's own header, so they need a mesh whose tile Detour has
// accepted, as Load returns it.
float NavMesh::AgentRadius() const { return Header(*_mesh).walkableRadius; }
float NavMesh::AgentHeight() const { return Header(*_mesh).walkableHeight; }
float NavMesh::AgentMaxClimb() const { return Header(*_mesh).walkableClimb; }
int NavMesh::PolygonCount() const { return Header(*_mesh).polyCount; }

}  // namespace tamo::engine
