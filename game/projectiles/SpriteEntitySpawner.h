#pragma once

#include <string>
#include <vector>

#include "engine/ecs/CommandBuffer.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo {

// The single spawner of ground decals left where enemies are hurt: each is a SpriteDecal
// entity of the device's ECS world, lying flat a little above the ground, and outlives
// the spawner. A second spawner on a device removes itself.
class SpriteEntitySpawner : public engine::Behaviour {
 public:
  std::string _mesh;                   // the decal mesh, by name
  std::vector<std::string> _material;  // one is drawn per decal; none: no decals

  // The runtime's spawner, or null.
  static SpriteEntitySpawner* Instance();
  static SpriteEntitySpawner* Instance(engine::Runtime& runtime);

  // A decal at `location`, turned at random about the up axis, moved by up to a unit
  // along x and z, and scaled between 0.8 and 3, as the flags ask.
  void SpawnSprite(engine::Vector3 location, bool RandomizeRotation, bool RandomOffset, bool RandomScale);

  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  // Decals asked for while an ECS pass runs, made once it is over.
  engine::CommandBuffer _pending;
  bool _isInstance = false;
};

}  // namespace tamo
