/*
 * Picks one map setup record at start, loads it and instances its pieces under a single parent.
 * The parent is placed by switching the active scene briefly; the other pieces follow it through
 * the parent they are given.
 */
#include "game/core/LevelManager.h"

#include <string>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "game/core/Debug.h"

namespace tamo {

using engine::SceneObject;

void LevelManager::Start() {
  if (mapSetups.empty()) return;
  // The result is used directly as an index, so the upper bound has to be exclusive: three setups
  // give Range(0, 3) and slots 0 to 2.
  const engine::AssetRef& pick =
      mapSetups[static_cast<size_t>(runtime().Rng().Range(0, static_cast<int>(mapSetups.size())))];
  if (!pick.IsSet()) return;
  std::string error;
  std::optional<MapSetup> setup = MapSetup::Load(runtime().Content(), pick.address, error);
  if (!setup) {
    Debug::LogError(error, this);
    return;
  }
  LoadMap(*setup);
}

SceneObject* LevelManager::LoadMap(const MapSetup& newSetup) {
  if (newSetup.Parent.empty()) return nullptr;
  engine::Runtime& rt = runtime();
  engine::ContentLoader& content = rt.Content();
  // New roots go to the active scene, which is the room only when it was loaded first.
  engine::SceneId previous = rt.Scenes().ActiveScene();
  bool switched = Owner().Scene() != previous && rt.Scenes().SetActiveScene(Owner().Scene());
  SceneObject* parent = content.Instantiate(newSetup.Parent);
  // Restored before the null check, so a failed parent doesn't leave the active scene changed.
  if (switched) rt.Scenes().SetActiveScene(previous);
  if (!parent) return nullptr;  // the content loader has logged why

  for (const auto* list : {&newSetup.floors, &newSetup.walls, &newSetup.spawnPoints})
    for (const std::string& address : *list)
      if (!address.empty()) content.Instantiate(address, parent);
  for (const std::string& address : newSetup.other) {
    if (address.empty()) continue;
    SceneObject* piece = content.Instantiate(address, parent);
    if (piece && randomizeOtherRotation) piece->GetTransform().Rotate({0, rt.Rng().Range(-90.f, 90.f), 0});
  }
  return parent;
}

}  // namespace tamo
