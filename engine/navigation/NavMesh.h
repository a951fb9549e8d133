#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace tamo::engine {

enum class NavPathStatus {
  Complete,  // reaches the requested end
  Partial,   // the end cannot be reached: the path ends at the closest reachable point
  Invalid,   // no mesh near the start or the end
};

struct NavPath {
  NavPathStatus status = NavPathStatus::Invalid;
  std::vector<Vector3> corners;  // the start first, then each turn, the end last

  bool Valid() const { return status != NavPathStatus::Invalid; }
  // Sum of the distances between consecutive corners; 0 for an invalid path.
  float Length() const;
};

struct NavRaycastHit {
  bool hit = false;    // the ray met the mesh's edge before its end
  Vector3 position;    // where the ray stopped: the edge, or the end when nothing was hit
  Vector3 normal;      // the edge's normal on the ground plane; zero without a hit
  float distance = 0;  // from the start to `position`, on the ground plane
};

// One room's navigation mesh and its queries (Detour). Points are snapped onto the mesh
// within the search extents (half sizes of a box around the point) before a query uses
// them. Queries share one scratch query object: use a NavMesh from one thread at a time.
class NavMesh {
 public:
  // Checks the blob (header, checksum, then the tile's own structure) before Detour sees
  // it; a bad blob gives nothing and a message in `error`.
  static std::unique_ptr<NavMesh> Load(std::span<const std::uint8_t> blob, std::string& error);

  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  NavPath FindPath(Vector3 from, Vector3 to) const;
  // The nearest point on the mesh inside the box of half sizes `extents` around `point`.
  std::optional<Vector3> ClosestPoint(Vector3 point) const { return ClosestPoint(point, _extents); }
  std::optional<Vector3> ClosestPoint(Vector3 point, Vector3 extents) const;
  // The nearest point on the mesh no farther than `maxDistance` from `point`.
  std::optional<Vector3> SamplePosition(Vector3 point, float maxDistance) const;
  // Whether the point stands on the mesh: over a polygon (within `horizontalTolerance`)
  // and within `verticalTolerance` of its surface.
  bool IsOnMesh(Vector3 point, float horizontalTolerance = 0.01f, float verticalTolerance = 0.5f) const;
  // Walks a straight line along the surface from `from` (snapped onto the mesh) towards
  // `to`, stopping at the first edge of the mesh; nothing when `from` is off the mesh.
  std::optional<NavRaycastHit> Raycast(Vector3 from, Vector3 to) const;
  // The point reached by sliding from `from` towards `to` along the surface; walls stop
  // and deflect the move. Meant for short steps (a frame's movement): the search covers a
  // circle around the move. Nothing when `from` is off the mesh.
  std::optional<Vector3> MoveAlongSurface(Vector3 from, Vector3 to) const;

  Vector3 SearchExtents() const { return _extents; }
  void SetSearchExtents(Vector3 extents) { _extents = extents; }
  // The agent sizes the mesh was built for.
  float AgentRadius() const;
  float AgentHeight() const;
  float AgentMaxClimb() const;
  int PolygonCount() const;
  // The Detour mesh itself, for tools and benchmarks that drive Detour directly.
  dtNavMesh& Detour() const { return *_mesh; }

 private:
  friend class Crowd;
  struct DetourFree {
    void operator()(dtNavMesh* p) const;
    void operator()(dtNavMeshQuery* p) const;
  };

  NavMesh();
  // The polygon nearest to `point` within `extents` and the nearest point on it; 0 if none.
  std::uint32_t Nearest(Vector3 point, Vector3 extents, Vector3& nearest) const;
  // The point on polygon `ref` nearest to `point`, at the surface's height.
  Vector3 OnPolygon(std::uint32_t ref, Vector3 point) const;

  std::unique_ptr<dtNavMesh, DetourFree> _mesh;
  std::unique_ptr<dtNavMeshQuery, DetourFree> _query;
  std::unique_ptr<dtQueryFilter> _filter;
  Vector3 _extents{2, 4, 2};
};

}  // namespace tamo::engine
