#include <gtest/gtest.h>

#include "tests/game/projectiles/BulletHitsTestSupport.h"

namespace tamo::hitstest {
namespace {

// A host and one client ("client-0"): the server's handling of a hit is what changes the
// game; a client's only shows it and removes its own copy.
class BulletHitsAcrossDevices : public ::testing::Test, public HitsSession {
 protected:
  BulletHitsAcrossDevices() : HitsSession(1) {}
  void SetUp() override {
    ASSERT_TRUE(Join()) << Logs();
    hostProbe.Bind(host->runtime);
    clientProbe.Bind(client().runtime);
    screens.Bind(client());
    GiveBody(*ServerCopyOf(client()));
    GiveBody(*client().LocalPlayer());
  }
  matchtest::MatchDevice& client() { return *clients[0]; }
  // A bullet of the client's own, never spawned: what a copy of a server's bullet does there.
  engine::Ref<engine::SceneObject> FireOnClient(Vector3 at, bool player) {
    engine::Runtime::Scope scope(client().runtime);
    engine::SceneObject* object = MakeSideBullet(client().runtime, at, player);
    Bullet& bullet = *object->GetComponent<Bullet>();
    bullet.entityPosition = at;
    bullet.InitEntity();
    return {object};
  }
  HitEnemy* ClientCopy(const EnemyBase& enemy) {
    for (HitEnemy* copy : client().runtime.FindObjectsOfType<HitEnemy>())
      if (copy->NetId() == enemy.NetId()) return copy;
    return nullptr;
  }

  HitProbe hostProbe;
  HitProbe clientProbe;
  matchtest::ScreenProbe screens;
};

TEST_F(BulletHitsAcrossDevices, AClientsOwnContactsChangeNothingOfTheGame) {
  HitEnemy& enemy = Enemy({0, 0, 3});
  ASSERT_TRUE(StepUntil([&] { return ClientCopy(enemy) != nullptr; }));
  HitEnemy& copy = *ClientCopy(enemy);
  auto atEnemy = FireOnClient({}, true);
  const Vector3 player = client().LocalPlayer()->GetTransform().Position();
  auto atPlayer = FireOnClient({player.x, 0, player.z - 3}, false);
  StepSeconds(0.5);

  EXPECT_FALSE(atEnemy.IsAlive());
  EXPECT_FALSE(atPlayer.IsAlive());
  // Seen there: the impact and its sound; a client plays no sound for a player it cannot hurt.
  EXPECT_EQ(clientProbe.impacts, std::vector<ImpactType>{ImpactType::ENEMY});
  EXPECT_EQ(clientProbe.sounds, std::vector<std::string>{"bullet_hit_enemy"});
  // Changed nowhere: the enemy's health on either device, the kills, the player's health.
  EXPECT_FLOAT_EQ(HealthOf(enemy), kEnemyHealth);
  EXPECT_FLOAT_EQ(HealthOf(client(), copy), kEnemyHealth);
  EXPECT_EQ(Kills("client-0"), 0);
  EXPECT_FLOAT_EQ(ServerCopyOf(client())->_Health.Get(), 100);
  EXPECT_FLOAT_EQ(client().LocalPlayer()->_Health.Get(), 100);
  EXPECT_TRUE(hostProbe.sounds.empty());
}

TEST_F(BulletHitsAcrossDevices, TheServersHitsAreWhatCount) {
  HitEnemy& enemy = Enemy({0, 0, 3});
  ASSERT_TRUE(StepUntil([&] { return ClientCopy(enemy) != nullptr; }));
  auto atEnemy = RefOf(Fire({}, true, [](Bullet& b) {
    b.damage = kEnemyHealth;
    b.ownerPlayerId = "client-0";
  }));
  auto atPlayer = RefOf(FireAt(*ServerCopyOf(client()), [](Bullet& b) { b.damage = 15; }));
  ASSERT_TRUE(StepUntil([&] { return client().runtime.FindObjectsOfType<Bullet>().size() == 2; }));
  StepSeconds(1);

  EXPECT_FALSE(atEnemy.IsAlive());
  EXPECT_FALSE(atPlayer.IsAlive());
  EXPECT_TRUE(client().runtime.FindObjectsOfType<Bullet>().empty());
  EXPECT_FLOAT_EQ(HealthOf(enemy), 0);
  EXPECT_TRUE(IsDead(enemy));
  // One kill for its shooter, shown on its device; the player hurt once, on every device.
  EXPECT_EQ(Kills("client-0"), 1);
  EXPECT_EQ(screens.kills, std::vector<int>{1});
  EXPECT_FLOAT_EQ(ServerCopyOf(client())->_Health.Get(), 85);
  EXPECT_FLOAT_EQ(client().LocalPlayer()->_Health.Get(), 85);
  // The hosting device hears the player hit; the client does not.
  EXPECT_EQ(hostProbe.Sounds("bullet_hit_player"), 1u);
  EXPECT_EQ(clientProbe.Sounds("bullet_hit_player"), 0u);
}

}  // namespace
}  // namespace tamo::hitstest
