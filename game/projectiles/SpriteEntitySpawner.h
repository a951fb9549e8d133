#pragma once

#include "engine/math/Vector3.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo {

// The single spawner of ground decals left where enemies are hurt.
class SpriteEntitySpawner {
 public:
  // The runtime's spawner, or null.
  static SpriteEntitySpawner* Instance();
  static SpriteEntitySpawner* Instance(engine::Runtime& runtime);

  void SpawnSprite(engine::Vector3 location, bool RandomizeRotation, bool RandomOffset, bool RandomScale);
};

}  // namespace tamo
