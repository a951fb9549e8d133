// Bullets from the pools: the server takes its shots from its networked pool and gives them
// back when they end, each client takes its copies from its own pool and gives them back on
// the server's removal, and a bullet used again starts a new life.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/physics/Colliders.h"
#include "game/core/PooledObject.h"
#include "game/projectiles/BulletSpawn.h"
#include "tests/engine/prefs/TempFolder.h"
#include "tests/game/core/PoolNetworkSupport.h"
#include "tests/game/projectiles/BulletTestSupport.h"

namespace tamo::bullettest {
namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

inline constexpr const char* kShotAsset = "00000000000000000000000000000b01";
inline constexpr const char* kShot = "templates/Shot";
// The template's own lifetime: what a client's copy flies with.
constexpr float kTemplateLifeTime = 0.5f;

void WriteShotContent(const std::filesystem::path& root) {
  std::filesystem::create_directories(root / "templates");
  engine::testing::WriteFile(root / "templates/Shot.json", R"({"assetId": ")" + std::string(kShotAsset) +
                                                               R"(", "root": {"name": "Shot", "tag": "Player",
      "components": [{"type": "NetworkIdentity"}, {"type": "EntityLink"},
        {"type": "Bullet", "lifeTime": 0.5, "speed": 5, "damage": 10, "radius": 0.1}]}})");
  engine::testing::WriteFile(root / "templates/Pools.json", R"({"assetId": "00000000000000000000000000000b02",
      "root": {"name": "Pools", "components": [{"type": "PoolManager",
        "poolNetworkTemplateList": [{"template": {"asset": "templates/Shot"}}]}]}})");
}

struct ShotDevice : testing::PoolDevice {
  ShotDevice(engine::MemoryNetwork& network, std::uint64_t seed, const std::filesystem::path& content)
      : PoolDevice(network, seed, content, true) {}
  PoolManager::TypePoolManager& Shots() { return *Pools()->NetworkedPool(kShotAsset); }
  // The one bullet of the pool that is out, or null.
  Bullet* Out() {
    const auto& active = Shots().ActivePool();
    return active.size() == 1 ? active.front()._object->GetComponent<Bullet>() : nullptr;
  }
  bool AllBack() { return Shots().ActivePool().empty() && !Shots().IdlePool().empty(); }
};

class PooledBullets : public ::testing::Test, public gametest::Session<ShotDevice> {
 protected:
  engine::testing::TempFolder folder;

  PooledBullets() : Session(9) {
    WriteShotContent(folder.Path());
    host = std::make_unique<ShotDevice>(network, 31, folder.Path());
    AddClient(std::make_unique<ShotDevice>(network, 32, folder.Path()));
  }
  void SetUp() override {
    ASSERT_TRUE(host->manager->StartHost());
    ASSERT_TRUE(client().manager->StartClient());
    ASSERT_TRUE(StepUntil([&] { return client().Client().SpawnedObjects().size() == 2; })) << Logs();
  }
  ShotDevice& client() { return *clients[0]; }

  // A shot as the players' fire command makes it, at the muzzle's height, along +x.
  Bullet* Fire(Vector3 at, float lifeTime, bool piercing) {
    Bullet* bullet = nullptr;
    host->Do([&] {
      bullet = SpawnBullet(host->runtime, {kShot}, at + Vector3{0, Bullet::kShotHeight, 0},
                           Quaternion::Euler(0, 90, 0), "Player", [&](Bullet& shot) {
                             shot.lifeTime = lifeTime;
                             shot.ownerPlayerId = "shooter";
                             if (piercing) shot.Piercing = true;
                           });
    });
    return bullet;
  }
  // Warnings and errors of every device: a pooled bullet's life leaves none.
  std::string Complaints() {
    std::string text;
    for (ShotDevice* device : Devices())
      for (const auto& entry : device->log.Entries())
        if (entry.type != engine::LogType::Log) text += entry.text + "\n";
    return text;
  }
};

TEST_F(PooledBullets, ABulletFiredRemovedAndFiredAgainIsTheSamePooledObjectWithANewLifeEverywhere) {
  Bullet* first = Fire({0, 0, 0}, 0.5f, true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(host->Out(), first);
  ASSERT_TRUE(StepUntil([&] { return client().Out() != nullptr; })) << Logs();
  Bullet* copy = client().Out();
  const engine::Entity firstEntity = first->BulletEntity();
  const engine::Entity firstCopyEntity = copy->BulletEntity();
  EXPECT_TRUE(copy->IsInited());

  // The server's lifetime ends it: back in both pools, inactive, not destroyed.
  ASSERT_TRUE(StepUntil([&] { return host->AllBack() && client().AllBack(); }, 90)) << Logs();
  EXPECT_FALSE(first->Owner().ActiveSelf());
  EXPECT_FALSE(copy->Owner().ActiveSelf());
  EXPECT_FALSE(host->runtime.Ecs().IsAlive(firstEntity));
  EXPECT_FALSE(client().runtime.Ecs().IsAlive(firstCopyEntity));
  EXPECT_EQ(engine::PhysicsScene::Of(host->runtime).GetProjectiles().Count(), 0u);
  EXPECT_EQ(engine::PhysicsScene::Of(client().runtime).GetProjectiles().Count(), 0u);

  // Fired again, from elsewhere and without the last shooter's piercing.
  Bullet* second = Fire({-3, 0, 2}, 2.f, false);
  ASSERT_EQ(second, first);
  EXPECT_TRUE(second->Owner().ActiveSelf());
  EXPECT_TRUE(second->IsInited());
  EXPECT_FALSE(second->Piercing);
  EXPECT_TRUE(host->runtime.Ecs().IsAlive(second->BulletEntity()));
  EXPECT_NE(second->BulletEntity(), firstEntity);
  ASSERT_NE(LifeOf(host->runtime, *second), nullptr);
  EXPECT_FLOAT_EQ(LifeOf(host->runtime, *second)->Value, 2.f);
  EXPECT_EQ(engine::EntityLink::ObjectOf(host->runtime.Ecs(), second->BulletEntity()), &second->Owner());

  ASSERT_TRUE(StepUntil([&] { return client().Out() != nullptr; })) << Logs();
  ASSERT_EQ(client().Out(), copy);
  EXPECT_TRUE(copy->Owner().ActiveSelf());
  EXPECT_TRUE(copy->IsInited());
  EXPECT_NE(copy->BulletEntity(), firstCopyEntity);
  EXPECT_TRUE(client().runtime.Ecs().IsAlive(copy->BulletEntity()));
  EXPECT_NEAR(LifeOf(client().runtime, *copy)->Value, kTemplateLifeTime, 2 * kFrame);
  // It flies from the new start, on both devices.
  Step();
  for (ShotDevice* device : Devices()) {
    Bullet* flying = device->Out();
    ASSERT_NE(flying, nullptr);
    const std::optional<engine::Vector2> at = ProjectilePosition(device->runtime, *flying);
    ASSERT_TRUE(at);
    EXPECT_GT(at->x, -3.f);
    EXPECT_LT(at->x, -2.5f);
    EXPECT_NEAR(at->y, 2, 0.01f);
  }
  EXPECT_EQ(Complaints(), "");
}

// The client's copy flies with the template's lifetime, shorter here than the server's shot:
// it ends first and waits, inactive, for the server's removal to give it back.
TEST_F(PooledBullets, AClientsCopyThatEndsFirstWaitsForTheServersRemoval) {
  ASSERT_NE(Fire({0, 0, 0}, 1.5f, false), nullptr);
  ASSERT_TRUE(StepUntil([&] { return client().Out() != nullptr; })) << Logs();
  Bullet* copy = client().Out();
  const std::uint32_t netId = copy->NetId();
  ASSERT_TRUE(StepUntil([&] { return !copy->Owner().ActiveSelf(); }, 60)) << Logs();
  // Parked: still the server's object on this client, still out of the pool.
  EXPECT_NE(client().Client().FindSpawned(netId), nullptr);
  EXPECT_EQ(client().Shots().ActivePool().size(), 1u);
  EXPECT_NE(host->Out(), nullptr);
  EXPECT_EQ(engine::PhysicsScene::Of(client().runtime).GetProjectiles().Count(), 0u);

  ASSERT_TRUE(StepUntil([&] { return host->AllBack() && client().AllBack(); }, 90)) << Logs();
  EXPECT_EQ(client().Client().FindSpawned(netId), nullptr);
  // And it serves the next shot.
  ASSERT_NE(Fire({1, 0, 1}, 1.5f, false), nullptr);
  ASSERT_TRUE(StepUntil([&] { return client().Out() != nullptr; })) << Logs();
  EXPECT_EQ(client().Out(), copy);
  EXPECT_TRUE(copy->IsInited());
  EXPECT_EQ(Complaints(), "");
}

// A wall ends the bullet in the middle of the contact delivery: it goes back to the pool
// after the delivery, in the same frame, and the next shot takes it.
TEST_F(PooledBullets, ABulletEndedByAWallGoesBackInTheSameFrame) {
  host->Do([&] {
    SceneObject* wall = host->runtime.CreateObject("Wall");
    wall->GetTransform().SetPosition({2, 1, 0});
    wall->AddComponent<engine::BoxCollider>()->size = {0.4f, 2, 4};
  });
  Bullet* bullet = Fire({0, 0, 0}, 5, false);
  ASSERT_NE(bullet, nullptr);
  int frames = 0;
  while (host->Out() && frames < 60) {
    Step();
    ++frames;
  }
  ASSERT_TRUE(host->AllBack()) << Logs();
  EXPECT_LT(frames, 40);  // 2 units at 5 a second, not the 5 s lifetime
  EXPECT_FALSE(bullet->Owner().ActiveSelf());
  EXPECT_EQ(engine::PhysicsScene::Of(host->runtime).GetProjectiles().Count(), 0u);
  EXPECT_EQ(Fire({0, 0, 0}, 5, false), bullet);
}

// Without a pool manager bullets are made and destroyed as before.
TEST_F(PooledBullets, WithoutAPoolManagerShotsAreClonedAndDestroyed) {
  host->Do([&] { host->runtime.Destroy(&PoolManager::Instance(host->runtime)->Owner()); });
  Step();
  ASSERT_EQ(PoolManager::Instance(host->runtime), nullptr);
  Bullet* bullet = Fire({0, 0, 0}, 0.2f, false);
  ASSERT_NE(bullet, nullptr);
  engine::Ref<SceneObject> object(&bullet->Owner());
  EXPECT_EQ(object->GetComponent<PooledObject>(), nullptr);
  ASSERT_TRUE(StepUntil([&] { return !object; }, 60)) << Logs();
}

}  // namespace
}  // namespace tamo::bullettest
