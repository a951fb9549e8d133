/*
 * Turns requests for ground decals into SpriteDecal entities with optional random placement.
 * SpawnSprite builds the whole decal first, then adds it to the world at once or, during an ECS
 * pass, queues it in _pending. LateUpdate plays the queue back, and OnDestroy does so for what is
 * left. Awake claims the device's instance slot, which the Instance lookups read.
 */
#include "game/projectiles/SpriteEntitySpawner.h"

#include "engine/core/DeviceInstance.h"
#include "engine/core/Runtime.h"
#include "engine/ecs/World.h"
#include "engine/math/Quaternion.h"
#include "game/projectiles/SpriteDecal.h"

namespace tamo {

SpriteEntitySpawner* SpriteEntitySpawner::Instance() {
  return engine::DeviceInstance<SpriteEntitySpawner>::Get();
}

SpriteEntitySpawner* SpriteEntitySpawner::Instance(engine::Runtime& runtime) {
  return engine::DeviceInstance<SpriteEntitySpawner>::Get(runtime);
}

void SpriteEntitySpawner::Awake() {
  SpriteEntitySpawner* existing = Instance(runtime());
  if (existing && existing != this) {
    // Returning here leaves _isInstance false, so this duplicate's OnDestroy does not clear the
    // slot held by the first spawner.
    runtime().Destroy(this);
    return;
  }
  engine::DeviceInstance<SpriteEntitySpawner>::Set(runtime(), this);
  _isInstance = true;
}

void SpriteEntitySpawner::OnDestroy() {
  if (_isInstance) engine::DeviceInstance<SpriteEntitySpawner>::Clear(runtime(), this);
  // Asked-for decals still come: decals outlive the spawner.
  if (!_pending.Empty()) _pending.Playback(runtime().Ecs());
}

void SpriteEntitySpawner::SpawnSprite(engine::Vector3 location, bool RandomizeRotation, bool RandomOffset,
                                      bool RandomScale) {
  if (_material.empty()) return;
  engine::Random& random = runtime().Rng();
  // Drawn for every decal, whatever the flags: at ground height 2 a lift of 0.03 puts it at 2.03.
  // Differing lifts keep overlapping decals from sharing one plane, where they would flicker.
  const float lift = random.Range(0.01f, 0.05f);
  if (RandomOffset) {
    location.x += random.Range(-1.f, 1.f);
    location.z += random.Range(-1.f, 1.f);
  }
  const float scale = RandomScale ? random.Range(0.8f, 3.f) : 1.f;
  SpriteDecal decal;
  decal.mesh = _mesh;
  // A single material is taken directly, without drawing a random number for it.
  decal.material = _material.size() == 1
                       ? _material.front()
                       : _material[static_cast<size_t>(random.Range(0, static_cast<int>(_material.size())))];
  decal.position = {location.x, location.y + lift, location.z};
  // Flat on the ground, its face up; a random turn about the up axis keeps it flat.
  const engine::Quaternion flat =
      engine::Quaternion::FromToRotation(engine::Vector3::Forward(), engine::Vector3::Up());
  // The right-hand factor applies first: the sprite is laid flat, then spun about the up axis. In
  // the other order a 90 degree turn would leave its face pointing sideways.
  decal.rotation =
      RandomizeRotation
          ? engine::Quaternion::AngleAxis(random.Range(-180.f, 180.f), engine::Vector3::Up()) * flat
          : flat;
  decal.scale = scale;
  engine::World& world = runtime().Ecs();
  // Adding an entity now would change the storage that the pass is walking, so creation and decal
  // are both recorded for later.
  if (world.IsIterating()) {
    const engine::Entity entity = _pending.Create();
    _pending.Add(entity, std::move(decal));
    return;
  }
  world.Add<SpriteDecal>(world.CreateEntity(), std::move(decal));
}

void SpriteEntitySpawner::LateUpdate() {
  if (!_pending.Empty()) _pending.Playback(runtime().Ecs());
}

}  // namespace tamo
