#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/SnapshotMessage.h"
#include "tests/game/projectiles/BulletTestSupport.h"
#include "tests/game/support/GameDevices.h"

namespace tamo::bullettest {
namespace {

using engine::Quaternion;
using engine::Vector3;

inline constexpr const char* kPlayerAsset = "706c61796572";

engine::SceneObject* MakePlainPlayer(engine::Runtime& runtime, Vector3 position) {
  engine::SceneObject* object = runtime.CreateObject("Player");
  object->GetTransform().SetPosition(position);
  object->AddComponent<engine::NetworkIdentity>()->assetId = kPlayerAsset;
  return object;
}

// A client's copy of a bullet comes from its own template: the lifetime it flies with.
constexpr float kClientLifeTime = 1.5f;

engine::SceneObject* MakeClientBullet(engine::Runtime& runtime, Vector3 position) {
  engine::SceneObject* object = MakeBullet(runtime, position);
  object->GetComponent<Bullet>()->lifeTime = kClientLifeTime;
  return object;
}

struct BulletDevice
    : gametest::Device<gametest::CodePlayersManager<engine::NetworkManager, MakePlainPlayer>> {
  BulletDevice(engine::MemoryNetwork& network, std::uint64_t seed) : Device(gametest::DeviceConfig(seed)) {
    engine::Runtime::Scope scope(runtime);
    AddManager(network);
    SpawnInCode(kPlayerAsset, MakePlainPlayer);
    SpawnInCode(kBulletAsset, MakeClientBullet);
  }
  Bullet* FindBullet() { return runtime.FindObjectOfType<Bullet>(); }
};

class BulletAcrossDevices : public ::testing::Test, public gametest::Session<BulletDevice> {
 protected:
  BulletAcrossDevices() : Session(3) {
    host = std::make_unique<BulletDevice>(network, 10);
    AddClient(std::make_unique<BulletDevice>(network, 20));
  }
  void SetUp() override {
    ASSERT_TRUE(host->manager->StartHost());
    ASSERT_TRUE(clients[0]->manager->StartClient());
    ASSERT_TRUE(StepUntil([&] { return clients[0]->Client().SpawnedObjects().size() == 2; })) << Logs();
  }
  // What a shooter does on the server: fill the fields, set up, spawn.
  Bullet& Fire(float lifeTime) {
    engine::Runtime::Scope scope(host->runtime);
    engine::SceneObject* object = MakeBullet(host->runtime, {3, 0, 4});
    object->GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
    Bullet& bullet = *object->GetComponent<Bullet>();
    bullet.lifeTime = lifeTime;
    bullet.entityPosition = Vector3{3, 0, 4};
    bullet.entityRotation = Quaternion::Euler(0, 90, 0);
    bullet.InitEntity();
    EXPECT_TRUE(host->Server().Spawn(object));
    return bullet;
  }
  BulletDevice& client() { return *clients[0]; }
};

TEST_F(BulletAcrossDevices, TheClientSetsItsCopyUpWhereTheServerFiredIt) {
  Bullet& served = Fire(5);
  ASSERT_TRUE(StepUntil([&] { return client().FindBullet() != nullptr; })) << Logs();
  Bullet& copy = *client().FindBullet();
  EXPECT_TRUE(copy.IsInited());
  // Its own template's lifetime, aged by the frame it arrived in.
  EXPECT_NEAR(LifeOf(client().runtime, copy)->Value, kClientLifeTime - kFrame, 1e-4);
  // It left the fired place along +x, one frame ago; the start travels on the ground grid.
  const std::optional<engine::Vector2> at = ProjectilePosition(client().runtime, copy);
  ASSERT_TRUE(at);
  constexpr float kGrid = engine::SnapshotPose::kPositionStep / 2 + 1e-4f;
  EXPECT_NEAR(at->x, 3 + copy.speed * kFrame, kGrid + 1e-3);
  EXPECT_NEAR(at->y, 4, kGrid);
  // The host's own client found its bullet set up already: one projectile, one entity.
  EXPECT_EQ(engine::PhysicsScene::Of(host->runtime).GetProjectiles().Count(), 1u);
  EXPECT_TRUE(served.IsInited());
}

TEST_F(BulletAcrossDevices, TheServersLifetimeRemovesTheBulletEverywhere) {
  // The client's template lives longer than the server's shot, so only the server ends it.
  Fire(0.5f);
  ASSERT_TRUE(StepUntil([&] { return client().FindBullet() != nullptr; })) << Logs();
  ASSERT_TRUE(StepUntil([&] { return !host->FindBullet() && !client().FindBullet(); }, 60)) << Logs();
  EXPECT_EQ(engine::PhysicsScene::Of(client().runtime).GetProjectiles().Count(), 0u);
}

TEST_F(BulletAcrossDevices, AClientDropsOnlyItsOwnCopy) {
  Fire(5);
  ASSERT_TRUE(StepUntil([&] { return client().FindBullet() != nullptr; })) << Logs();
  // The client copy's own (template) lifetime runs out first.
  ASSERT_TRUE(StepUntil([&] { return !client().FindBullet(); }, 120)) << Logs();
  EXPECT_NE(host->FindBullet(), nullptr);
  EXPECT_EQ(host->Server().SpawnedObjects().size(), 3u);  // two players and the bullet
  // The server's removal later finds the client's copy gone, and nothing else is lost.
  ASSERT_TRUE(StepUntil([&] { return !host->FindBullet(); }, 300)) << Logs();
  Step(5);
  EXPECT_EQ(client().Client().SpawnedObjects().size(), 2u);
}

// A volley goes to the client as one compact batch: each copy is set up from its own start,
// and a copy the client dropped itself takes the server's removal without a line.
TEST_F(BulletAcrossDevices, AVolleyOfFiveHundredArrivesInOneFrameEachFromItsOwnStart) {
  constexpr int kVolley = 500;
  std::vector<Vector3> starts;
  {
    engine::Runtime::Scope scope(host->runtime);
    for (int i = 0; i < kVolley; ++i) {
      starts.push_back({-8 + 0.03f * static_cast<float>(i), 0, 8 - 0.02f * static_cast<float>(i)});
      engine::SceneObject* object = MakeBullet(host->runtime, starts.back());
      Bullet& bullet = *object->GetComponent<Bullet>();
      bullet.lifeTime = 5;
      bullet.entityPosition = starts.back();
      bullet.entityRotation = Quaternion::Euler(0, 90, 0);
      bullet.InitEntity();
      ASSERT_TRUE(host->Server().Spawn(object));
    }
  }
  Step();
  std::vector<Bullet*> copies = client().runtime.FindObjectsOfType<Bullet>();
  ASSERT_EQ(copies.size(), static_cast<std::size_t>(kVolley));
  constexpr float kGrid = engine::SnapshotPose::kPositionStep / 2 + 1e-4f;
  for (Bullet* copy : copies) {
    ASSERT_TRUE(copy->IsInited());
    // Each flies along +x from a start of the volley, one frame on.
    std::optional<engine::Vector2> at = ProjectilePosition(client().runtime, *copy);
    ASSERT_TRUE(at);
    int index = static_cast<int>(std::lround((at->x - copy->speed * kFrame + 8) / 0.03f));
    ASSERT_GE(index, 0);
    ASSERT_LT(index, kVolley);
    EXPECT_NEAR(at->x, starts[static_cast<std::size_t>(index)].x + copy->speed * kFrame, kGrid + 1e-3);
    EXPECT_NEAR(at->y, starts[static_cast<std::size_t>(index)].z, kGrid);
  }
  // The client's copies end first (their template lifetime), then the server's removals come.
  ASSERT_TRUE(StepUntil([&] { return !client().FindBullet(); }, 120)) << Logs();
  ASSERT_TRUE(StepUntil([&] { return !host->FindBullet(); }, 300)) << Logs();
  Step(5);
  EXPECT_EQ(client().log.Count("unknown network id"), 0u) << Logs();
}

}  // namespace
}  // namespace tamo::bullettest
