#include "engine/navigation/NavMeshData.h"

#include <nlohmann/json.hpp>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/NavMeshBlob.h"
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
  const auto text = record->is_object() ? record->find(kNavMeshRecordBlobKey) : record->end();
  if (!record->is_object() || text == record->end() || !text->is_string()) {
    Fail("navmesh record '" + blob.address + "' has no \"" + kNavMeshRecordBlobKey + "\" text");
    return;
  }
  std::string error;
  const std::optional<std::vector<std::uint8_t>> bytes =
      FromBase64(text->get_ref<const std::string&>(), error);
  if (!bytes) {
    Fail("navmesh record '" + blob.address + "': " + error);
    return;
  }
  Load(*bytes, "navmesh record '" + blob.address + "': ");
}

bool NavMeshData::LoadBlob(std::span<const std::uint8_t> bytes) { return Load(bytes, {}); }

bool NavMeshData::Load(std::span<const std::uint8_t> bytes, const std::string& source) {
  std::string error;
  _loaded = NavigationScene::Of(runtime()).LoadMesh(Owner().Scene(), bytes, error);
  if (_loaded)
    _error.clear();
  else
    Fail(source + error);
  return _loaded;
}

void NavMeshData::Fail(const std::string& why) {
  _loaded = false;
  const Scene* scene = runtime().Scenes().GetScene(Owner().Scene());
  _error = why;
  runtime().Log().Write(LogType::Error,
                        "NavMeshData on '" + Owner().Name() + "' in scene '" + (scene ? scene->name : "?") +
                            "' loaded no navigation mesh: " + why,
                        Owner().Name());
}

}  // namespace tamo::engine
