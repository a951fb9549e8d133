#pragma once

#include <string>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace tamo {

// One ground decal, an entity of the ECS world that a renderer draws as a flat sprite:
// its mesh and material by name, and where it lies. Decals stay as long as the world.
struct SpriteDecal {
  std::string mesh;
  std::string material;
  engine::Vector3 position;
  engine::Quaternion rotation = engine::Quaternion::Identity();
  float scale = 1;  // uniform
};

}  // namespace tamo
