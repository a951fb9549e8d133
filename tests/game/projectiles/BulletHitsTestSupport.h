#pragma once

// Enemies, walls and bullets for the hit rules' tests, on devices of the match tests (a
// host with a match manager and a player record per device).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/ecs/EntityLink.h"
#include "engine/ecs/World.h"
#include "engine/physics/Colliders.h"
#include "game/audio/SoundPort.h"
#include "game/core/CollisionLayers.h"
#include "game/enemies/EnemyBase.h"
#include "game/enemies/Health.h"
#include "game/projectiles/BulletHits.h"
#include "game/projectiles/ECS_Bullet_Data.h"
#include "tests/game/match/MatchTestSupport.h"
#include "tests/game/projectiles/BulletTestSupport.h"

namespace tamo::hitstest {

using engine::Vector3;
using ImpactType = BulletImpact::ImpactType;

inline constexpr const char* kEnemyAsset = "6869747320656e656d79";
inline constexpr const char* kPlayerBulletAsset = "6869747320706c61796572";
inline constexpr const char* kEnemyBulletAsset = "6869747320656e656d79206275";
inline constexpr float kEnemyHealth = 25;

// The enemy base as the hit rules meet it: its entity is its link's.
class HitEnemy : public EnemyBase {
 public:
  void Link() { _entity = engine::EntityLink::EntityOf(Owner()); }
};

// An enemy as a room holds one: tagged "Enemy" on the enemies' layer, a circle of 0.5,
// and its entity's Health at kEnemyHealth.
inline engine::SceneObject* MakeEnemy(engine::Runtime& runtime, Vector3 position) {
  engine::SceneObject* object = runtime.CreateObject("Enemy");
  object->SetTag("Enemy");
  object->SetLayer(CollisionLayers::Enemy);
  object->GetTransform().SetPosition(position);
  object->AddComponent<engine::NetworkIdentity>()->assetId = kEnemyAsset;
  object->AddComponent<engine::EntityLink>();
  object->AddComponent<engine::SphereCollider>()->radius = 0.5f;
  HitEnemy* enemy = object->AddComponent<HitEnemy>();
  enemy->Link();
  runtime.Ecs().Add<Health>(enemy->Entity(), kEnemyHealth, kEnemyHealth);
  return object;
}

// A bullet of either side, tagged and layered as its shooter's template makes it: 10
// damage at 10 units a second.
inline engine::SceneObject* MakeSideBullet(engine::Runtime& runtime, Vector3 position, bool player) {
  engine::SceneObject* object = bullettest::MakeBullet(runtime, position);
  object->GetComponent<engine::NetworkIdentity>()->assetId = player ? kPlayerBulletAsset : kEnemyBulletAsset;
  object->SetTag(player ? "Player" : "Enemy");
  object->SetLayer(player ? CollisionLayers::PlayerBullet : CollisionLayers::EnemyBullet);
  Bullet* bullet = object->GetComponent<Bullet>();
  bullet->speed = 10;
  bullet->damage = 10;
  return object;
}
inline engine::SceneObject* MakePlayerBullet(engine::Runtime& runtime, Vector3 position) {
  return MakeSideBullet(runtime, position, true);
}
inline engine::SceneObject* MakeEnemyBullet(engine::Runtime& runtime, Vector3 position) {
  return MakeSideBullet(runtime, position, false);
}

// What the rules showed and played on one device; an impact notes whether the bullet was
// marked collided by then.
struct HitProbe {
  std::vector<std::string> sounds;
  std::vector<ImpactType> impacts;
  std::vector<bool> collidedAtImpact;

  void Bind(engine::Runtime& runtime) {
    engine::Runtime::Scope scope(runtime);
    engine::SceneObject* owner = runtime.CreateObject("HitProbe");
    runtime.DontDestroyOnLoad(owner);
    SoundPort::Bind(
        runtime, *owner,
        [this](Audio::SoundsetCategory category, const std::string& set, Vector3, int forceIndex) {
          EXPECT_EQ(category, Audio::SoundsetCategory::IMPACTS);
          EXPECT_EQ(forceIndex, -1);
          sounds.push_back(set);
        },
        {}, {});
    BulletImpactWatch::Of(runtime).onImpact = [this, &runtime](const Bullet& bullet, ImpactType type) {
      impacts.push_back(type);
      const ECS_Bullet_Data* data = runtime.Ecs().Get<ECS_Bullet_Data>(bullet.BulletEntity());
      collidedAtImpact.push_back(data && data->collided);
    };
  }
  size_t Sounds(const std::string& set) const {
    return static_cast<size_t>(std::count(sounds.begin(), sounds.end(), set));
  }
};

// The match devices with the hit rules, the layer table and the objects above.
struct HitsSession : matchtest::MatchSession {
  explicit HitsSession(int clientCount) : MatchSession(clientCount) {
    for (matchtest::MatchDevice* device : Devices()) {
      device->Do([&] {
        InstallBulletHits(device->runtime);
        CollisionLayers::Install(device->runtime);
      });
      device->SpawnInCode(kEnemyAsset, MakeEnemy);
      device->SpawnInCode(kPlayerBulletAsset, MakePlayerBullet);
      device->SpawnInCode(kEnemyBulletAsset, MakeEnemyBullet);
    }
  }

  // --- on the host ---------------------------------------------------------------------
  HitEnemy& Enemy(Vector3 at, float health = kEnemyHealth, bool listed = false) {
    engine::Runtime::Scope scope(host->runtime);
    engine::SceneObject* object = MakeEnemy(host->runtime, at);
    HitEnemy& enemy = *object->GetComponent<HitEnemy>();
    host->runtime.Ecs().Add<Health>(enemy.Entity(), health, health);
    EXPECT_TRUE(host->Server().Spawn(object));
    // An enemy lists itself with the match as it starts; an unlisted one is taken off.
    if (!listed)
      std::erase_if(Match().enemies,
                    [&](const engine::Ref<engine::NetworkBehaviour>& e) { return e.Get() == &enemy; });
    return enemy;
  }
  engine::SceneObject* Wall(Vector3 at, bool trigger = false) {
    engine::Runtime::Scope scope(host->runtime);
    engine::SceneObject* wall = host->runtime.CreateObject(trigger ? "Trigger" : "Wall");
    wall->GetTransform().SetPosition(at);
    auto* box = wall->AddComponent<engine::BoxCollider>();
    box->size = {3, 1, 0.5f};
    box->isTrigger = trigger;
    return wall;
  }
  // Fires a bullet along +z from `at`, shot by "host-player", as a shooter on the server does.
  Bullet& Fire(Vector3 at, bool player = true, const std::function<void(Bullet&)>& fill = {}) {
    engine::Runtime::Scope scope(host->runtime);
    engine::SceneObject* object = MakeSideBullet(host->runtime, at, player);
    Bullet& bullet = *object->GetComponent<Bullet>();
    bullet.ownerPlayerId = "host-player";
    bullet.entityPosition = at;
    if (fill) fill(bullet);
    bullet.InitEntity();
    EXPECT_TRUE(host->Server().Spawn(object));
    return bullet;
  }
  // An enemy's bullet fired at the player from 3 units short of it.
  Bullet& FireAt(const PlayerController& player, const std::function<void(Bullet&)>& fill = {}) {
    const Vector3 at = player.GetTransform().Position();
    return Fire({at.x, 0, at.z - 3}, false, fill);
  }
  static engine::Ref<engine::SceneObject> RefOf(Bullet& bullet) { return {&bullet.Owner()}; }
  float HealthOf(matchtest::MatchDevice& device, const EnemyBase& enemy) {
    const Health* health = device.runtime.Ecs().Get<Health>(enemy.Entity());
    return health ? health->Value : -1000;
  }
  float HealthOf(const EnemyBase& enemy) { return HealthOf(*host, enemy); }
  bool IsDead(const EnemyBase& enemy) { return host->runtime.Ecs().Has<DeadData>(enemy.Entity()); }
  int Kills(const std::string& id) {
    MatchManager::PlayerData* record = Record(id);
    return record ? record->killCount : -1;
  }
  // Gives a device's copy of a player a body the enemies' bullets can touch.
  static void GiveBody(PlayerController& player) {
    engine::SceneObject& object = player.Owner();
    object.SetTag("Player");
    object.SetLayer(CollisionLayers::Player);
    object.AddComponent<engine::SphereCollider>()->radius = 0.5f;
  }
};

}  // namespace tamo::hitstest
