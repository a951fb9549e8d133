#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/navigation/NavigationScene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "game/core/GameSetup.h"
#include "game/match/TamoNetworkStartPosition.h"

namespace tamo::roomtest {

// A device with the game installed that loads room scenes of one content folder, one at
// a time, through the content loader as a match does.
class RoomDevice {
 public:
  explicit RoomDevice(const std::filesystem::path& content) : runtime(Config(content)), log(runtime.Log()) {
    InstallGame(runtime);
  }
  ~RoomDevice() { runtime.Log().SetWriter({}); }

  // The loaded scene, or null with `error` set.
  const engine::Scene* Load(const std::string& name, std::string& error) {
    engine::Runtime::Scope scope(runtime);
    auto op = runtime.Scenes().LoadSceneAsync(name, engine::LoadSceneMode::Single);
    for (int i = 0; i < 20 && !op->IsDone(); ++i) runtime.Step(1.0 / 30);
    if (!op->IsDone() || op->Failed()) {
      error = op->Error();
      return nullptr;
    }
    runtime.Step(1.0 / 30);
    return runtime.Scenes().GetSceneByName(name);
  }
  engine::NavigationScene& Nav() { return engine::NavigationScene::Of(runtime); }

  std::vector<engine::Vector3> StartPositions() const {
    std::vector<engine::Vector3> starts;
    for (auto* start : runtime.FindObjectsOfType<Networking::TamoNetworkStartPosition>())
      starts.push_back(start->GetTransform().Position());
    return starts;
  }

  // The scene's root objects whose names begin so: the generator names each enemy
  // "Enemy <n>" and each swarm spawn point "Swarm Spawn <n>", whatever their templates hold.
  std::vector<engine::SceneObject*> RootsNamed(const engine::Scene& scene, const std::string& prefix) const {
    std::vector<engine::SceneObject*> found;
    for (engine::SceneObject* object : runtime.RootObjects(static_cast<int>(scene.id)))
      if (object->Name().rfind(prefix, 0) == 0) found.push_back(object);
    return found;
  }

  // What keeps a player at `from` from walking to `to` on the room's own mesh; empty when
  // nothing does.
  std::string WalkProblem(const engine::Scene& scene, engine::Vector3 from, engine::Vector3 to) {
    for (engine::Vector3 point : {from, to}) {
      std::optional<engine::NavMeshHit> hit = Nav().Locate(point);
      if (!hit || Nav().SceneOfMesh(hit->mesh) != scene.id)
        return Describe(point) + " is off the room's mesh";
      const engine::Vector3 offset = hit->position - point;
      if (offset.x * offset.x + offset.z * offset.z > 0.01f) return Describe(point) + " is beside the mesh";
    }
    if (Nav().FindPath(from, to).status != engine::NavPathStatus::Complete)
      return "no path from " + Describe(from) + " to " + Describe(to);
    return {};
  }

  engine::Runtime runtime;
  engine::LogCapture log;

 private:
  static engine::RuntimeConfig Config(const std::filesystem::path& content) {
    engine::RuntimeConfig config;
    config.contentRoot = content;
    return config;
  }
  static std::string Describe(engine::Vector3 v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.z) + ")";
  }
};

}  // namespace tamo::roomtest
