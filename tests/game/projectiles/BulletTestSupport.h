/*
 * Builds bullets and reads their state back for the bullet tests. MakeBullet only assembles the
 * object; the caller still fills in the fields and calls InitEntity, after which
 * ProjectilePosition and LifeOf look up the physics and ECS sides through the handles the bullet
 * holds.
 */
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Runtime.h"
#include "engine/ecs/EntityLink.h"
#include "engine/ecs/World.h"
#include "engine/math/Ground.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/scene/SceneObject.h"
#include "game/match/MatchManagerState.h"
#include "game/projectiles/Bullet.h"
#include "game/projectiles/LifeTime.h"

namespace tamo::bullettest {

inline constexpr const char* kBulletAsset = "62756c6c6574";
// Step length in seconds, at sixty frames per second.
inline constexpr double kFrame = 1.0 / 60.0;

// A bullet object as a template would make it: identity, entity link, bullet.
inline engine::SceneObject* MakeBullet(engine::Runtime& runtime, engine::Vector3 position = {}) {
  engine::SceneObject* object = runtime.CreateObject("Bullet");
  object->GetTransform().SetPosition(position);
  object->AddComponent<engine::NetworkIdentity>()->assetId = kBulletAsset;
  object->AddComponent<engine::EntityLink>();
  object->AddComponent<Bullet>();
  return object;
}

// The device's game speed, as the match would set it.
inline void SetGameSpeed(engine::Runtime& runtime, float speed) {
  // Changes the state shared by the whole runtime, so the speed holds for every later bullet until
  // it is set again.
  runtime.GetServices().Get<MatchState>().gameSpeed = speed;
}

inline std::optional<engine::Vector2> ProjectilePosition(engine::Runtime& runtime, const Bullet& bullet) {
  return engine::PhysicsScene::Of(runtime).GetProjectiles().GetPosition(bullet.RigidBody());
}

// Tests check the pointer for null before reading the remaining seconds.
inline const LifeTime* LifeOf(engine::Runtime& runtime, const Bullet& bullet) {
  return runtime.Ecs().Get<LifeTime>(bullet.BulletEntity());
}

}  // namespace tamo::bullettest
