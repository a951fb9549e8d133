/*
 * Turns a JSON room description into a baked navmesh, and the bake's result into a navmesh record.
 * ParseNavRoom works in two passes: the shared RecordReader checks members and types into a
 * RoomRecord, then Describe applies the rules that relate members to each other and fills the
 * build input. Both passes report through one ParseContext, so a failure in either becomes the
 * error text.
 */
#include "engine/navigation/NavRoomBake.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/content/RecordReader.h"
#include "engine/navigation/NavMeshData.h"

namespace tamo::engine {
namespace {

using Json = nlohmann::json;

// The corners may come in either order, since Describe sorts them. The y of each Vector2 holds a
// world z.
struct FloorRecord {
  Vector2 min;  // x, z
  Vector2 max;
  float y = 0;
};

// A box by corners (min, max) or by center, size and yaw.
struct WallRecord {
  // Optional, so that Describe can tell a member that was left out from one given as zeros; that
  // is how it picks the wall's form.
  std::optional<Vector3> min, max, center, size;
  float yaw = 0;
};

struct RoomRecord {
  std::vector<FloorRecord> floors;
  std::vector<WallRecord> walls;
  NavMeshBuildSettings settings;
};

// Parses into a local point, so out stays unset when the parse fails.
bool ReadPoint(const Json& json, ParseContext& ctx, const std::string& path, std::optional<Vector3>& out) {
  Vector3 point;
  if (!CodecFor<Vector3>::Type{}.Parse(json, ctx, path, point)) return false;
  out = point;
  return true;
}

const RecordReader<RoomRecord>& Reader() {
  // Built on the first call and reused by later ones.
  static const RecordReader<RoomRecord> reader = [] {
    RecordReader<FloorRecord> floor;
    floor.Field("min", &FloorRecord::min, true)
        .Field("max", &FloorRecord::max, true)
        .Field("y", &FloorRecord::y);
    RecordReader<WallRecord> wall;
    wall.Custom("min", &WallRecord::min, ReadPoint)
        .Custom("max", &WallRecord::max, ReadPoint)
        .Custom("center", &WallRecord::center, ReadPoint)
        .Custom("size", &WallRecord::size, ReadPoint)
        .Field("yaw", &WallRecord::yaw);
    // None of these is marked required, so a room may override just the settings it cares about.
    RecordReader<NavMeshBuildSettings> settings;
    settings.Field("cellSize", &NavMeshBuildSettings::cellSize)
        .Field("cellHeight", &NavMeshBuildSettings::cellHeight)
        .Field("agentRadius", &NavMeshBuildSettings::agentRadius)
        .Field("agentHeight", &NavMeshBuildSettings::agentHeight)
        .Field("agentMaxClimb", &NavMeshBuildSettings::agentMaxClimb)
        .Field("agentMaxSlope", &NavMeshBuildSettings::agentMaxSlope)
        .Field("regionMinSize", &NavMeshBuildSettings::regionMinSize)
        .Field("regionMergeSize", &NavMeshBuildSettings::regionMergeSize)
        .Field("edgeMaxLength", &NavMeshBuildSettings::edgeMaxLength)
        .Field("edgeMaxError", &NavMeshBuildSettings::edgeMaxError)
        .Field("detailSampleDistance", &NavMeshBuildSettings::detailSampleDistance)
        .Field("detailSampleMaxError", &NavMeshBuildSettings::detailSampleMaxError);
    RecordReader<RoomRecord> room;
    // Only floors is required. The lambda captures the settings reader by value because the locals
    // of this initializer are gone by the time a room is read.
    room.Custom("floors", &RoomRecord::floors, RecordList(floor), true)
        .Custom("walls", &RoomRecord::walls, RecordList(wall))
        .Custom("settings", &RoomRecord::settings,
                [settings](const Json& json, ParseContext& ctx, const std::string& path,
                           NavMeshBuildSettings& out) { return settings.Read(json, ctx, path, out); });
    return room;
  }();
  return reader;
}

// What the record's shape cannot say: a floor with an area, a wall of one form with a size.
bool Describe(const RoomRecord& room, ParseContext& ctx, NavRoomDescription& out) {
  if (room.floors.empty()) return ctx.Fail("/floors", "expected at least one floor rectangle");
  for (std::size_t i = 0; i < room.floors.size(); ++i) {
    const FloorRecord& f = room.floors[i];
    // Min [0, 0] with max [4, 0] has no extent in z and is refused. Min [4, 3] with max [0, 0]
    // passes and is sorted below to 0..4 by 0..3.
    if (f.min.x == f.max.x || f.min.y == f.max.y)
      return ctx.Fail(ChildPath("/floors", i), "floor rectangle has no area");
    out.input.AddFloorRect(std::min(f.min.x, f.max.x), std::min(f.min.y, f.max.y), std::max(f.min.x, f.max.x),
                           std::max(f.min.y, f.max.y), f.y);
  }
  for (std::size_t i = 0; i < room.walls.size(); ++i) {
    const WallRecord& w = room.walls[i];
    const std::string path = ChildPath("/walls", i);
    // Either corner selects the form by corners, so a wall with just a min is told that its max is
    // missing, not that it lacks a center.
    if (w.min || w.max) {
      if (w.center || w.size) return ctx.Fail(path, "a box is given by min/max or by center/size, not both");
      if (!w.min || !w.max) return ctx.Fail(path, "a box by corners needs min and max");
      out.input.AddObstacle(NavBox::FromMinMax(*w.min, *w.max));
      continue;
    }
    if (!w.center || !w.size) return ctx.Fail(path, "expected min/max or center/size");
    // A size of exactly 0 is refused along with negative ones, on each axis.
    if (w.size->x <= 0 || w.size->y <= 0 || w.size->z <= 0)
      return ctx.Fail(ChildPath(path, "size"), "sizes must be above 0");
    NavBox box;
    box.center = *w.center;
    box.size = *w.size;
    box.yawDegrees = w.yaw;
    out.input.AddObstacle(box);
  }
  out.settings = room.settings;
  return true;
}

}  // namespace

std::optional<NavRoomDescription> ParseNavRoom(const Json& room, std::string& error) {
  error.clear();
  ParseContext ctx = RecordContext("room", nullptr);
  RoomRecord read;
  NavRoomDescription out;
  // Describe runs only after the reader has succeeded, so it sees a completely read record.
  if (!Reader().Read(room, ctx, "", read) || !Describe(read, ctx, out)) {
    error = ctx.Error();
    return std::nullopt;
  }
  return out;
}

NavMeshBuildResult BakeNavRoom(const Json& room) {
  NavMeshBuildResult result;
  std::optional<NavRoomDescription> parsed = ParseNavRoom(room, result.error);
  // ParseNavRoom has already put its reason into result.error, so the otherwise empty result
  // carries it to the caller.
  if (!parsed) return result;
  return BuildNavMesh(parsed->input, parsed->settings);
}

Json NavMeshRecord(const NavMeshBuildResult& baked) {
  // The key is the constant that ReadNavMeshRecord looks up, which keeps writer and reader in
  // agreement.
  return Json{{kNavMeshRecordBlobKey, ToBase64(baked.blob.bytes)}, {"polygons", baked.polygonCount}};
}

}  // namespace tamo::engine
