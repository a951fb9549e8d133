/*
 * Validates a serialized Detour tile before its bytes are used as one. CheckTileData works from
 * the outside in: the header's magic, version and counts, then the section sizes those counts
 * imply against the real length, and then the contents through CheckPolys and CheckRest. The order
 * matters, because the section pointers in TileView are computed from the counts and would point
 * anywhere if those were wrong. The first problem found ends the check, with its text set by Fail.
 */
#include "engine/navigation/TileDataCheck.h"

#include <DetourNavMesh.h>

#include <climits>
#include <cmath>
#include <cstdint>

namespace tamo::engine {
namespace {

// Rounds up to a multiple of 4, the padding Detour gives each section: 5 becomes 8, and 8 stays 8.
constexpr std::uint64_t Align4(std::uint64_t n) { return (n + 3) & ~std::uint64_t{3}; }

// Counts beyond this are no room's navmesh; the limit keeps the size sums far from overflow.
constexpr int kMaxCount = 1 << 24;

// Negative counts must go too, since the size sums convert them to unsigned 64-bit numbers, where
// -1 would be enormous.
bool CountOk(int count) { return count >= 0 && count <= kMaxCount; }

bool Fail(std::string& error, std::string text) {
  error = "navmesh tile data is invalid: " + std::move(text);
  return false;
}

// The pointers into the tile as Detour lays it out (see dtNavMesh::addTile).
struct TileView {
  const dtMeshHeader* header = nullptr;
  const float* verts = nullptr;
  const dtPoly* polys = nullptr;
  const dtPolyDetail* detailMeshes = nullptr;
  const unsigned char* detailTris = nullptr;
  const dtBVNode* bvTree = nullptr;
  const dtOffMeshConnection* offMeshCons = nullptr;
};

bool CheckPolys(const TileView& t, std::string& error) {
  const dtMeshHeader& h = *t.header;
  for (int i = 0; i < h.polyCount; ++i) {
    const dtPoly& poly = t.polys[i];
    // Ground polygons come first and off-mesh connections from offMeshBase on, so the index
    // decides the type. With 10 polygons and a base of 8, polygons 8 and 9 must be connections.
    const bool offMesh = i >= h.offMeshBase;
    if (poly.getType() != (offMesh ? DT_POLYTYPE_OFFMESH_CONNECTION : DT_POLYTYPE_GROUND))
      return Fail(error, "polygon " + std::to_string(i) + " has the wrong type");
    // A connection is a segment with two end points; a ground polygon needs at least a triangle.
    const int minVerts = offMesh ? 2 : 3;
    const int maxVerts = offMesh ? 2 : DT_VERTS_PER_POLYGON;
    if (poly.vertCount < minVerts || poly.vertCount > maxVerts)
      return Fail(error,
                  "polygon " + std::to_string(i) + " has " + std::to_string(poly.vertCount) + " vertices");
    for (int j = 0; j < poly.vertCount; ++j) {
      if (poly.verts[j] >= h.vertCount)
        return Fail(error, "polygon " + std::to_string(i) + " names a vertex out of range");
      // A neighbour is stored as its index plus one, 0 meaning none, and DT_EXT_LINK marks an edge
      // on the tile's border, which names no polygon. With 10 polygons, 10 means polygon 9 and
      // passes, while 11 is refused.
      const unsigned short nei = poly.neis[j];
      if (nei != 0 && (nei & DT_EXT_LINK) == 0 && nei - 1 >= h.polyCount)
        return Fail(error, "polygon " + std::to_string(i) + " names a neighbour out of range");
    }
    if (offMesh) continue;
    // CheckTileData has made sure there are at least offMeshBase detail meshes, so every ground
    // index has one.
    const dtPolyDetail& detail = t.detailMeshes[i];
    // The sums are made in 64 bits; in 32 bits a base near the top of the range could wrap round
    // to a small number and pass.
    if (std::uint64_t{detail.vertBase} + detail.vertCount > static_cast<std::uint64_t>(h.detailVertCount) ||
        std::uint64_t{detail.triBase} + detail.triCount > static_cast<std::uint64_t>(h.detailTriCount))
      return Fail(error, "detail mesh of polygon " + std::to_string(i) + " is out of range");
    // Corner indices count the polygon's own vertices first and its extra detail vertices after
    // them: 4 and 2 allow 0 to 5.
    const int cornerLimit = poly.vertCount + detail.vertCount;
    for (int k = 0; k < detail.triCount; ++k) {
      // Each triangle takes four bytes, three corner indices and then its edge flags, hence the
      // factor of 4.
      const unsigned char* tri = &t.detailTris[(detail.triBase + static_cast<unsigned>(k)) * 4];
      for (int c = 0; c < 3; ++c)
        if (tri[c] >= cornerLimit)
          return Fail(error,
                      "detail triangle of polygon " + std::to_string(i) + " names a vertex out of range");
    }
  }
  return true;
}

bool CheckRest(const TileView& t, std::string& error) {
  const dtMeshHeader& h = *t.header;
  for (int i = 0; i < h.bvNodeCount; ++i) {
    // A leaf holds a polygon index from 0 up; an inner node holds a negative escape offset, the
    // number of nodes to skip. With 20 nodes, -20 passes and -21 does not. INT_MIN is ruled out
    // before the negation, which would overflow on it.
    const int index = t.bvTree[i].i;
    if (index >= h.polyCount || index == INT_MIN || (index < 0 && -index > h.bvNodeCount))
      return Fail(error, "bounding volume node " + std::to_string(i) + " is out of range");
  }
  for (int i = 0; i < h.offMeshConCount; ++i) {
    const dtOffMeshConnection& con = t.offMeshCons[i];
    // The polygon must lie in the off-mesh range, whose types CheckPolys has already confirmed.
    if (con.poly < h.offMeshBase || con.poly >= h.polyCount)
      return Fail(error, "off-mesh connection " + std::to_string(i) + " names a polygon out of range");
  }
  // The count is at most 1 << 24, so three times it, 50331648, still fits an int.
  for (int i = 0; i < h.vertCount * 3; ++i)
    if (!std::isfinite(t.verts[i])) return Fail(error, "a vertex is not a finite number");
  return true;
}

}  // namespace

bool CheckTileData(std::span<const unsigned char> data, std::string& error) {
  // Has to come before the cast, as reading header fields from a shorter span would run past its
  // end.
  if (data.size() < sizeof(dtMeshHeader)) return Fail(error, "shorter than its header");
  TileView t;
  t.header = reinterpret_cast<const dtMeshHeader*>(data.data());
  const dtMeshHeader& h = *t.header;
  if (h.magic != DT_NAVMESH_MAGIC) {
    // The magic with its bytes reversed points to a tile from a machine of the other endianness,
    // which earns a clearer message.
    const bool swapped = static_cast<std::uint32_t>(h.magic) == __builtin_bswap32(DT_NAVMESH_MAGIC);
    return Fail(error, swapped ? "the tile was written with the other byte order" : "wrong Detour magic");
  }
  if (h.version != DT_NAVMESH_VERSION)
    return Fail(error, "Detour version " + std::to_string(h.version) + ", this build reads " +
                           std::to_string(DT_NAVMESH_VERSION));
  const int counts[] = {h.polyCount,       h.vertCount,      h.maxLinkCount, h.detailMeshCount,
                        h.detailVertCount, h.detailTriCount, h.bvNodeCount,  h.offMeshConCount};
  for (int count : counts)
    if (!CountOk(count)) return Fail(error, "a count in the header is out of range");
  if (h.polyCount == 0) return Fail(error, "no polygons");
  // There is one off-mesh polygon per connection: 10 polygons with a base of 8 need exactly 2
  // connections.
  if (h.offMeshBase < 0 || h.offMeshBase > h.polyCount || h.polyCount - h.offMeshBase != h.offMeshConCount ||
      h.detailMeshCount < h.offMeshBase)
    return Fail(error, "polygon and off-mesh counts disagree");
  // Height may be flat, with equal minimum and maximum on y, but x and z need some extent.
  for (int axis = 0; axis < 3; ++axis)
    if (!std::isfinite(h.bmin[axis]) || !std::isfinite(h.bmax[axis]) || h.bmin[axis] > h.bmax[axis] ||
        (axis != 1 && h.bmin[axis] == h.bmax[axis]))  // Detour divides by the tile's width and depth
      return Fail(error, "bounds are not a box");
  if (!std::isfinite(h.walkableHeight) || !std::isfinite(h.walkableRadius) ||
      !std::isfinite(h.walkableClimb) || !std::isfinite(h.bvQuantFactor))
    return Fail(error, "agent sizes are not finite numbers");

  const auto count = [](int n) { return static_cast<std::uint64_t>(n); };
  // The sections follow one another in this order, each padded on its own. Five vertices of three
  // floats, for example, take 60 bytes.
  const std::uint64_t headerSize = Align4(sizeof(dtMeshHeader));
  const std::uint64_t vertsSize = Align4(sizeof(float) * 3 * count(h.vertCount));
  const std::uint64_t polysSize = Align4(sizeof(dtPoly) * count(h.polyCount));
  const std::uint64_t linksSize = Align4(sizeof(dtLink) * count(h.maxLinkCount));
  const std::uint64_t detailMeshesSize = Align4(sizeof(dtPolyDetail) * count(h.detailMeshCount));
  const std::uint64_t detailVertsSize = Align4(sizeof(float) * 3 * count(h.detailVertCount));
  const std::uint64_t detailTrisSize = Align4(4 * count(h.detailTriCount));
  const std::uint64_t bvTreeSize = Align4(sizeof(dtBVNode) * count(h.bvNodeCount));
  const std::uint64_t offMeshSize = Align4(sizeof(dtOffMeshConnection) * count(h.offMeshConCount));
  const std::uint64_t total = headerSize + vertsSize + polysSize + linksSize + detailMeshesSize +
                              detailVertsSize + detailTrisSize + bvTreeSize + offMeshSize;
  // The length must match exactly. With fewer bytes the pointers below would run past the end, and
  // extra bytes mean the counts do not describe this tile.
  if (total != data.size())
    return Fail(error, "header describes " + std::to_string(total) + " bytes, the tile has " +
                           std::to_string(data.size()));

  const unsigned char* at = data.data() + headerSize;
  t.verts = reinterpret_cast<const float*>(at);
  at += vertsSize;
  t.polys = reinterpret_cast<const dtPoly*>(at);
  // Steps over the links as well, and further down over the detail vertices, because the checks
  // read neither.
  at += polysSize + linksSize;
  t.detailMeshes = reinterpret_cast<const dtPolyDetail*>(at);
  at += detailMeshesSize + detailVertsSize;
  t.detailTris = at;
  at += detailTrisSize;
  t.bvTree = reinterpret_cast<const dtBVNode*>(at);
  at += bvTreeSize;
  t.offMeshCons = reinterpret_cast<const dtOffMeshConnection*>(at);
  return CheckPolys(t, error) && CheckRest(t, error);
}

}  // namespace tamo::engine
