#include "game/projectiles/SpriteEntitySpawner.h"

#include "engine/core/Runtime.h"

namespace tamo {

SpriteEntitySpawner* SpriteEntitySpawner::Instance() { return Instance(engine::Runtime::current()); }

// The decal spawner comes with the effects work; until then there is none.
SpriteEntitySpawner* SpriteEntitySpawner::Instance(engine::Runtime&) { return nullptr; }

void SpriteEntitySpawner::SpawnSprite(engine::Vector3, bool, bool, bool) {}

}  // namespace tamo
