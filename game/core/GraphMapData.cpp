/*
 * Loads a room's baked graphs in one routine: it waits for the owner's scene, turns the addressed
 * asset into blob bytes and hands them to the navigation for that same scene. The steps that can
 * fail report through one method, which clears the loaded flag, keeps the reason and logs it, so
 * the outcome can be read from the component afterwards.
 */
#include "game/core/GraphMapData.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "engine/content/ContentAddress.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/NavMeshBlob.h"
#include "engine/navigation/NavMeshData.h"
#include "engine/navigation/NavMeshRecord.h"
#include "engine/navigation/NavigationScene.h"
#include "engine/scene/SceneManager.h"
#include "game/core/Debug.h"

namespace tamo {

using engine::Runtime;

namespace {

struct GraphMapDataState {
  bool initialized = false;
};

// The graphs belong to a loaded scene; an object whose scene is still being built (or is
// gone) has nowhere to put them yet.
bool SceneIsLoaded(Runtime& runtime, engine::SceneId scene) {
  const engine::Scene* found = runtime.Scenes().GetScene(scene);
  // The scene for kept objects is ruled out even when it is loaded, so an owner sitting there
  // keeps the load waiting.
  return found && found->isLoaded && scene != runtime.Scenes().KeptObjectsScene();
}

}  // namespace

bool GraphMapData::initialized() {
  Runtime* runtime = Runtime::CurrentOrNull();
  return runtime && initialized(*runtime);
}

bool GraphMapData::initialized(Runtime& runtime) {
  const GraphMapDataState* state = runtime.GetServices().Find<GraphMapDataState>();
  return state && state->initialized;
}

void GraphMapData::Start() {
  engine::RoutineOptions options;
  // The routine uses `this` across its wait, so it is tied to the component.
  options.boundTo = this;
  _loadHandle = runtime().Routines().Start(LoadRoutine(), std::move(options));
}

engine::Routine GraphMapData::LoadRoutine() {
  // The navigation of the device is made on first use; what has to be ready is the
  // object's scene, which owns the graphs.
  auto ready = [this] { return SceneIsLoaded(runtime(), Owner().Scene()); };
  // Testing first lets an owner whose scene is already loaded go on without suspending. The
  // condition looks the owner's scene up anew at each check.
  if (!ready()) co_await engine::Until(ready);
  if (!graphData.IsSet()) {
    Fail("no graph data set");
    co_return;
  }
  std::vector<std::uint8_t> bytes;
  if (!ReadBlob(bytes)) co_return;
  LoadGraphs(bytes);
}

bool GraphMapData::ReadBlob(std::vector<std::uint8_t>& bytes) {
  const std::string& address = graphData.address;
  engine::ContentLoader& content = runtime().Content();
  // A malformed address is not resolved at all and ends in the same "not found" error as an absent
  // asset.
  std::optional<engine::ResolvedAddress> file =
      engine::IsValidAddress(address) ? engine::ResolveAddress(content.Root(), address) : std::nullopt;
  if (!file) {
    Fail("graph data '" + address + "' not found");
    return false;
  }
  if (!file->isJson) {
    if (content.LoadBytes(address, bytes)) return true;
    Fail("graph data '" + address + "' could not be read: " + content.LastError());
    return false;
  }
  const nlohmann::json* record = content.LoadRecord(address);
  if (!record) {
    Fail("graph data '" + address + "' could not be read: " + content.LastError());
    return false;
  }
  std::string error;
  std::optional<std::vector<std::uint8_t>> decoded =
      engine::ReadNavMeshRecord(*record, "graph data '" + address + "'", error);
  if (!decoded) {
    Fail(error);
    return false;
  }
  bytes = std::move(*decoded);
  return true;
}

bool GraphMapData::LoadGraphs(std::span<const std::uint8_t> bytes) {
  std::string error;
  _loaded = engine::NavigationScene::Of(runtime()).LoadMesh(Owner().Scene(), bytes, error);
  if (_loaded) {
    // A load can be repeated, so the reason left by an earlier failure is dropped here.
    _error.clear();
  } else {
    // Bytes can also be passed in directly with `graphData` unset; the message then says "graph
    // blob" instead of naming an address.
    Fail((graphData.IsSet() ? "graph data '" + graphData.address + "'" : std::string("graph blob")) +
         " refused: " + error);
  }
  return _loaded;
}

void GraphMapData::Fail(const std::string& why) {
  _loaded = false;
  _error = why;
  const engine::Scene* scene = runtime().Scenes().GetScene(Owner().Scene());
  Debug::LogError(
      "GraphMapData of scene " + (scene ? scene->name : std::string("?")) + " loaded no graphs: " + why,
      this);
}

}  // namespace tamo
