#include "engine/navigation/NavRoomBake.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/navigation/NavMeshData.h"

namespace tamo::engine {
namespace {

using Json = nlohmann::json;

class Reader {
 public:
  explicit Reader(std::string& error) : _error(error) {}

  bool Fail(const std::string& path, const std::string& why) {
    _error = path + ": " + why;
    return false;
  }

  bool Number(const Json& json, const std::string& path, float& out) {
    if (!json.is_number()) return Fail(path, "expected a number");
    out = json.get<float>();
    if (!std::isfinite(out)) return Fail(path, "expected a finite number");
    return true;
  }

  bool Numbers(const Json& json, const std::string& path, std::size_t count, float* out) {
    if (!json.is_array() || json.size() != count)
      return Fail(path, "expected an array of " + std::to_string(count) + " numbers");
    for (std::size_t i = 0; i < count; ++i)
      if (!Number(json[i], path + "[" + std::to_string(i) + "]", out[i])) return false;
    return true;
  }

  bool Vector(const Json& json, const std::string& path, Vector3& out) {
    float v[3];
    if (!Numbers(json, path, 3, v)) return false;
    out = {v[0], v[1], v[2]};
    return true;
  }

  // Every member of `object` must be one of `known`.
  bool OnlyKnown(const Json& object, const std::string& path, std::initializer_list<const char*> known) {
    for (const auto& [key, value] : object.items()) {
      bool found = false;
      for (const char* name : known) found = found || key == name;
      if (!found) return Fail(path.empty() ? key : path + "." + key, "unknown member");
    }
    return true;
  }

  bool Floor(const Json& json, const std::string& path, NavMeshBuildInput& input) {
    if (!json.is_object()) return Fail(path, "expected an object");
    if (!OnlyKnown(json, path, {"min", "max", "y"})) return false;
    float lo[2], hi[2], y = 0;
    for (const char* corner : {"min", "max"})
      if (!json.contains(corner)) return Fail(path, std::string("missing ") + corner + " [x, z]");
    if (!Numbers(json["min"], path + ".min", 2, lo) || !Numbers(json["max"], path + ".max", 2, hi))
      return false;
    if (json.contains("y") && !Number(json["y"], path + ".y", y)) return false;
    if (lo[0] == hi[0] || lo[1] == hi[1]) return Fail(path, "floor rectangle has no area");
    input.AddFloorRect(std::min(lo[0], hi[0]), std::min(lo[1], hi[1]), std::max(lo[0], hi[0]),
                       std::max(lo[1], hi[1]), y);
    return true;
  }

  bool Wall(const Json& json, const std::string& path, NavMeshBuildInput& input) {
    if (!json.is_object()) return Fail(path, "expected an object");
    if (json.contains("min") || json.contains("max")) {
      if (!OnlyKnown(json, path, {"min", "max"})) return false;
      Vector3 a, b;
      if (!json.contains("min") || !json.contains("max"))
        return Fail(path, "a box by corners needs min and max");
      if (!Vector(json["min"], path + ".min", a) || !Vector(json["max"], path + ".max", b)) return false;
      input.AddObstacle(NavBox::FromMinMax(a, b));
      return true;
    }
    if (!OnlyKnown(json, path, {"center", "size", "yaw"})) return false;
    NavBox box;
    if (!json.contains("center") || !json.contains("size"))
      return Fail(path, "expected min/max or center/size");
    if (!Vector(json["center"], path + ".center", box.center) ||
        !Vector(json["size"], path + ".size", box.size))
      return false;
    if (box.size.x <= 0 || box.size.y <= 0 || box.size.z <= 0)
      return Fail(path + ".size", "sizes must be above 0");
    if (json.contains("yaw") && !Number(json["yaw"], path + ".yaw", box.yawDegrees)) return false;
    input.AddObstacle(box);
    return true;
  }

  bool Settings(const Json& json, NavMeshBuildSettings& s) {
    if (!json.is_object()) return Fail("settings", "expected an object");
    const std::pair<const char*, float*> fields[] = {
        {"cellSize", &s.cellSize},
        {"cellHeight", &s.cellHeight},
        {"agentRadius", &s.agentRadius},
        {"agentHeight", &s.agentHeight},
        {"agentMaxClimb", &s.agentMaxClimb},
        {"agentMaxSlope", &s.agentMaxSlope},
        {"regionMinSize", &s.regionMinSize},
        {"regionMergeSize", &s.regionMergeSize},
        {"edgeMaxLength", &s.edgeMaxLength},
        {"edgeMaxError", &s.edgeMaxError},
        {"detailSampleDistance", &s.detailSampleDistance},
        {"detailSampleMaxError", &s.detailSampleMaxError},
    };
    for (const auto& [key, value] : json.items()) {
      float* target = nullptr;
      for (const auto& [name, field] : fields)
        if (key == name) target = field;
      if (!target) return Fail("settings." + key, "unknown setting");
      if (!Number(value, "settings." + key, *target)) return false;
    }
    return true;
  }

 private:
  std::string& _error;
};

}  // namespace

std::optional<NavRoomDescription> ParseNavRoom(const Json& room, std::string& error) {
  Reader read(error);
  error.clear();
  if (!room.is_object()) {
    read.Fail("room", "expected an object");
    return std::nullopt;
  }
  if (!read.OnlyKnown(room, "", {"floors", "walls", "settings"})) return std::nullopt;
  NavRoomDescription out;
  const auto floors = room.find("floors");
  if (floors == room.end() || !floors->is_array() || floors->empty()) {
    read.Fail("floors", "expected an array of at least one floor rectangle");
    return std::nullopt;
  }
  for (std::size_t i = 0; i < floors->size(); ++i)
    if (!read.Floor((*floors)[i], "floors[" + std::to_string(i) + "]", out.input)) return std::nullopt;
  if (const auto walls = room.find("walls"); walls != room.end()) {
    if (!walls->is_array()) {
      read.Fail("walls", "expected an array");
      return std::nullopt;
    }
    for (std::size_t i = 0; i < walls->size(); ++i)
      if (!read.Wall((*walls)[i], "walls[" + std::to_string(i) + "]", out.input)) return std::nullopt;
  }
  if (const auto settings = room.find("settings"); settings != room.end())
    if (!read.Settings(*settings, out.settings)) return std::nullopt;
  return out;
}

NavMeshBuildResult BakeNavRoom(const Json& room) {
  NavMeshBuildResult result;
  std::optional<NavRoomDescription> parsed = ParseNavRoom(room, result.error);
  if (!parsed) return result;
  return BuildNavMesh(parsed->input, parsed->settings);
}

Json NavMeshRecord(const NavMeshBuildResult& baked) {
  return Json{{kNavMeshRecordBlobKey, ToBase64(baked.blob.bytes)}, {"polygons", baked.polygonCount}};
}

}  // namespace tamo::engine
