/*
 * Turns a navmesh record or raw bytes into the navigation mesh of the owner's scene and remembers
 * whether that worked. Awake decodes the record and LoadBlob takes bytes directly; both end in
 * Load, which hands them to the runtime's NavigationScene. Failures pass through Fail, which keeps
 * the flag, the stored message and the log entry in step.
 */
#include "engine/navigation/NavMeshData.h"

#include <nlohmann/json.hpp>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/NavMeshBlob.h"
#include "engine/navigation/NavMeshRecord.h"
#include "engine/navigation/NavigationScene.h"
#include "engine/scene/SceneManager.h"

namespace tamo::engine {

void NavMeshData::Awake() {
  // Content always names a record (the field is required); objects made in code load
  // their blob through LoadBlob instead.
  if (!blob.IsSet()) return;
  const nlohmann::json* record = runtime().Content().LoadRecord(blob.address);
  if (!record) {
    Fail("navmesh record '" + blob.address + "' could not be read: " + runtime().Content().LastError());
    return;
  }
  std::string error;
  const std::optional<std::vector<std::uint8_t>> bytes =
      ReadNavMeshRecord(*record, "navmesh record '" + blob.address + "'", error);
  if (!bytes) {
    Fail(error);
    return;
  }
  Load(*bytes, "navmesh record '" + blob.address + "': ");
}

bool NavMeshData::LoadBlob(std::span<const std::uint8_t> bytes) { return Load(bytes, {}); }

bool NavMeshData::Load(std::span<const std::uint8_t> bytes, const std::string& source) {
  std::string error;
  _loaded = NavigationScene::Of(runtime()).LoadMesh(Owner().Scene(), bytes, error);
  // The source prefix is empty for LoadBlob, so only a record load names its address in the
  // message.
  if (_loaded)
    _error.clear();
  else
    Fail(source + error);
  return _loaded;
}

void NavMeshData::Fail(const std::string& why) {
  // Awake can fail before Load has run, so the flag is cleared here too.
  _loaded = false;
  const Scene* scene = runtime().Scenes().GetScene(Owner().Scene());
  _error = why;
  runtime().Log().Write(LogType::Error,
                        "NavMeshData on '" + Owner().Name() + "' in scene '" + (scene ? scene->name : "?") +
                            "' loaded no navigation mesh: " + why,
                        Owner().Name());
}

}  // namespace tamo::engine
