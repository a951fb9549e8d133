#include "tools/roomgen/RoomFiles.h"

#include <system_error>

#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavRoomBake.h"
#include "tools/common/TextFiles.h"
#include "tools/roomgen/RoomScene.h"

namespace tamo::roomgen {

namespace fs = std::filesystem;

bool WriteRoom(const RoomPlan& plan, const EnemySet& templates, const fs::path& content, WrittenRoom& written,
               std::string& error) {
  const RoomLayout room = LayOutRoom(plan, templates);
  const engine::NavMeshBuildResult baked = engine::BakeNavRoom(nlohmann::json(RoomBakeJson(room)));
  if (!baked.Ok()) {
    error = plan.name + ": the navmesh does not bake: " + baked.error;
    return false;
  }
  if (!engine::NavMesh::Load(baked.blob.bytes, error)) {
    error = plan.name + ": the baked navmesh does not load back: " + error;
    return false;
  }
  std::error_code ec;
  for (const char* folder : {"scenes", "navmesh"}) {
    fs::create_directories(content / folder, ec);
    if (ec) {
      error = (content / folder).string() + ": cannot create (" + ec.message() + ")";
      return false;
    }
  }
  if (!tools::WriteText(content / "navmesh" / (plan.name + ".json"),
                        engine::NavMeshRecord(baked).dump(2) + "\n", error) ||
      !tools::WriteText(content / "scenes" / (plan.name + ".json"),
                        OnePerLine(RoomSceneJson(room), "objects"), error))
    return false;
  written.polygons = baked.polygonCount;
  written.enemies = static_cast<int>(room.enemies.size());
  written.spawners = static_cast<int>(room.spawners.size());
  return true;
}

}  // namespace tamo::roomgen
