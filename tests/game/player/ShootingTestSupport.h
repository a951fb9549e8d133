#pragma once

#include <memory>
#include <string>
#include <vector>

#include "PlayerTestSupport.h"
#include "engine/content/ComponentTypes.h"
#include "engine/content/ContentLoader.h"
#include "engine/ecs/EcsComponents.h"
#include "engine/net/NetComponents.h"
#include "engine/net/NetworkIdentity.h"
#include "game/enemies/EnemyBase.h"
#include "game/player/Weapon.h"
#include "game/projectiles/Bullet.h"

namespace tamo::playertest {

inline constexpr const char* kEnemyAsset = "656e656d79000000000000000000000a";

// The devices read the game's own bullet templates.
inline SceneSetup ShootingSetup() {
  SceneSetup setup;
  setup.contentRoot = gametest::GameContentRoot();
  return setup;
}

// What a device needs to read those templates.
inline void RegisterBulletContent(engine::Runtime& runtime) {
  engine::ComponentTypes& types = runtime.Content().Types();
  engine::RegisterNetComponents(types);
  engine::RegisterEcsComponents(types);
  RegisterProjectileComponents(types);
}

// A stick whose answers the test sets; it never moves the character.
class FakeStick : public StickControllerBase {
 public:
  bool moving = false;
  bool aiming = false;
  bool autoShooting = true;
  bool isMoving() const override { return moving; }
  bool isAiming() const override { return aiming; }
  bool isAutoShooting() const override { return autoShooting; }
};

// Counts the shots' flashes.
class CountingFlash : public engine::Behaviour, public MuzzleFlashEffect {
 public:
  int plays = 0;
  void Play() override { ++plays; }
};

// An enemy as the behaviour systems see one: an identity and the enemy behaviour.
inline engine::SceneObject* MakeEnemy(engine::Runtime& runtime, engine::Vector3 position) {
  engine::SceneObject* object = runtime.CreateObject("Enemy");
  object->SetTag("Enemy");
  object->GetTransform().SetPosition(position);
  object->AddComponent<engine::NetworkIdentity>()->assetId = kEnemyAsset;
  object->AddComponent<EnemyBase>()->lastPos = position;
  return object;
}

// A single-shot weapon firing the shipped player bullet, exact unless told otherwise.
inline std::shared_ptr<Weapon> MakeWeapon(float fireRate = 4, int aimRange = 10) {
  auto weapon = std::make_shared<Weapon>();
  weapon->ID = "Pistol";
  weapon->BulletTemplate = {"templates/PlayerBullet"};
  weapon->AimRange = aimRange;
  weapon->Accuracy = 0;
  weapon->FireRate = fireRate;
  weapon->BulletSpeed = 22;
  weapon->LifeTime = 1.5f;
  return weapon;
}

inline std::vector<Bullet*> Bullets(engine::Runtime& runtime) { return runtime.FindObjectsOfType<Bullet>(); }

// Removes every bullet (gone at the end of the frame), so a case starts with none.
inline void ClearBullets(engine::Runtime& runtime) {
  for (Bullet* bullet : Bullets(runtime)) bullet->KillMeNow();
}

}  // namespace tamo::playertest
