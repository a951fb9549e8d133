#pragma once

#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/scene/Component.h"
#include "game/core/MapSetup.h"

namespace tamo::engine {
class SceneObject;
}

namespace tamo {

// Builds a room's map when it starts from one of its authored map setups (records),
// picked uniformly at random from the device's random source.
class LevelManager : public engine::Behaviour {
 public:
  bool randomizeOtherRotation = false;
  std::vector<engine::AssetRef> mapSetups;  // map setup records; an empty slot builds nothing

  void Start() override;

  // Instances `Parent`, then under it each present template of floors, walls, spawnPoints
  // and other, in that order. With randomizeOtherRotation each `other` piece is turned
  // about the vertical axis by a random angle in [-90, 90] degrees. The pieces go into
  // this manager's scene, so the map goes with its room. Gives the parent instance, or
  // null when the setup has no parent or it could not be made.
  engine::SceneObject* LoadMap(const MapSetup& newSetup);
};

}  // namespace tamo
