/*
 * Fires player bullets at swarm enemies on a host with one client joined, and checks health,
 * effects, death and who gets the kill. Both devices register the same factory, so an enemy
 * spawned on the host gets a copy on the client. Health is read from the host's entities, which
 * decide the outcome, while the probe is bound to the client and records the impacts and sounds
 * shown there.
 */
#include <gtest/gtest.h>

#include "engine/navigation/NavMeshAgent.h"
#include "game/enemies/Hybrid_DestroyMe.h"
#include "game/enemies/SwarmComponents.h"
#include "tests/game/projectiles/BulletHitsTestSupport.h"

namespace tamo::hitstest {
namespace {

inline constexpr const char* kSwarmAsset = "6869747320737761726d";

// A swarm enemy as its template makes one, with the hit rules' circle of 0.5.
engine::SceneObject* MakeSwarmEnemy(engine::Runtime& runtime, Vector3 position) {
  engine::SceneObject* object = runtime.CreateObject("Swarm");
  object->SetTag("Enemy");
  object->SetLayer(CollisionLayers::Enemy);
  object->GetTransform().SetPosition(position);
  // Has to be the id under which the factory is registered, because the client finds the factory
  // for its copy by it.
  object->AddComponent<engine::NetworkIdentity>()->assetId = kSwarmAsset;
  object->AddComponent<engine::EntityLink>();
  object->AddComponent<engine::SphereCollider>()->radius = 0.5f;
  object->AddComponent<engine::NavMeshAgent>();
  object->AddComponent<Hybrid_DestroyMe>();
  return object;
}

// Player bullets against swarm enemies, on a host and a client.
class SwarmHits : public ::testing::Test, public HitsSession {
 protected:
  SwarmHits() : HitsSession(1) {
    // Done in the constructor, before SetUp joins the devices, so that the client can already
    // build the enemy when the first one is spawned.
    for (matchtest::MatchDevice* device : Devices()) device->SpawnInCode(kSwarmAsset, MakeSwarmEnemy);
  }
  void SetUp() override {
    ASSERT_TRUE(Join()) << Logs();
    host->LocalPlayer()->GetTransform().SetPosition({0, 0, -40});  // out of their reach
    probe.Bind(clients[0]->runtime);
  }
  Hybrid_DestroyMe& SwarmEnemy(Vector3 at) {
    engine::Runtime::Scope scope(host->runtime);
    engine::SceneObject* object = MakeSwarmEnemy(host->runtime, at);
    // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and do not
    // compile in a function that returns a reference.
    EXPECT_TRUE(host->Server().Spawn(object));
    return *object->GetComponent<Hybrid_DestroyMe>();
  }
  const Health& HealthOf(const Hybrid_DestroyMe& enemy) {
    return *host->runtime.Ecs().Get<Health>(enemy.Entity());
  }
  static std::function<void(Bullet&)> Damage(float damage) {
    // Captured by value, since the lambda runs after Damage has returned.
    return [damage](Bullet& bullet) { bullet.damage = damage; };
  }

  HitProbe probe;
};

TEST_F(SwarmHits, BulletsKillASwarmEnemyAndTheKillIsCreditedOnce) {
  Hybrid_DestroyMe& enemy = SwarmEnemy({0, 0, 3});
  // The enemy is destroyed later in the test; this handle can still be asked whether it is alive,
  // which a plain reference cannot.
  const engine::Ref<engine::SceneObject> object(&enemy.Owner());
  ASSERT_TRUE(StepUntil([&] { return clients[0]->runtime.FindObjectOfType<Hybrid_DestroyMe>(); })) << Logs();
  // A client's own contact with its copy only shows the hit.
  {
    engine::Runtime& client = clients[0]->runtime;
    engine::Runtime::Scope scope(client);
    // This bullet exists on the client alone. It gives one impact and one sound there, and the
    // health on the host stays at 100.
    Bullet& own = *MakePlayerBullet(client, {})->GetComponent<Bullet>();
    own.entityPosition = {};
    own.InitEntity();
  }
  StepSeconds(0.5);
  EXPECT_EQ(probe.impacts, std::vector<ImpactType>{ImpactType::ENEMY});
  EXPECT_EQ(probe.sounds, std::vector<std::string>{"bullet_hit_enemy"});
  EXPECT_FLOAT_EQ(HealthOf(enemy).Value, 100);

  auto first = RefOf(Fire({}, true, Damage(60)));
  StepSeconds(0.5);
  EXPECT_FALSE(first.IsAlive());
  EXPECT_FLOAT_EQ(HealthOf(enemy).Value, 40);
  EXPECT_EQ(Kills("host-player"), 0);

  // Two more in flight behind each other: the first of them kills, the second finds it dying.
  Fire({0, 0, -1}, true, Damage(60));
  // 40 - 60 leaves -20, as health is not clamped at zero. Had this second bullet counted too, it
  // would be -80 and the kill might be credited twice.
  Fire({0, 0, -3}, true, Damage(60));
  StepSeconds(0.45);
  EXPECT_FLOAT_EQ(HealthOf(enemy).Value, -20);
  EXPECT_TRUE(enemy.IsDead.Get()) << "DeadData started its death";
  StepSeconds(0.25);
  EXPECT_FLOAT_EQ(HealthOf(enemy).Value, -20) << "the dying take no damage";
  EXPECT_EQ(Kills("host-player"), 1);
  EXPECT_TRUE(Match().enemies.empty());
  EXPECT_TRUE(host->runtime.FindObjectsOfType<Bullet>().empty()) << "each bullet ended at it";

  ASSERT_TRUE(StepUntil(
      [&] { return !object.IsAlive() && !clients[0]->runtime.FindObjectOfType<Hybrid_DestroyMe>(); }, 90))
      << Logs();
  // Asked again after the removal, so that the end of the death does not credit a second kill.
  EXPECT_EQ(Kills("host-player"), 1);
}

// One kind of bullet and what it should leave behind. The health is read 0.4 s after the shot and
// again 2.5 s later; for a case marked dead, the later health and the speed are not looked at.
struct EffectCase {
  const char* name;
  std::function<void(Bullet&)> fill;
  float healthAfterHit, healthTwoSecondsLater, speed;
  bool dead;
};

TEST_F(SwarmHits, BurnFreezeAndInstantKillReachSwarmEnemies) {
  // Burning takes 5 twice and then stops: 90, 85, 80. After a hit of 95 the first 5 already bring
  // the remaining 5 to zero. A slowed enemy walks at 1 instead of 2.
  const EffectCase cases[] = {
      {"plain", Damage(10), 90, 90, 2, false},
      {"burning 5 a second", [](Bullet& b) { b.damage = 10, b.Burn = true, b.BurnAmount = 5; }, 90, 80, 2,
       false},
      {"frozen", [](Bullet& b) { b.damage = 10, b.Slow = true; }, 90, 90, 1, false},
      {"burnt to death", [](Bullet& b) { b.damage = 95, b.Burn = true, b.BurnAmount = 5; }, 5, 0, 0, true},
      {"instant kill", [](Bullet& b) { b.InstantKill = true; }, 0, 0, 0, true},
  };
  float x = 0;
  for (const EffectCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own lane 10 units on, so survivors of earlier cases stay out of the
    // bullet's way.
    x += 10;
    Hybrid_DestroyMe& enemy = SwarmEnemy({x, 0, 3});
    // Kept aside because the enemy object may be gone by the time its entity is checked.
    const engine::Entity entity = enemy.Entity();
    Fire({x, 0, 0}, true, c.fill);
    StepSeconds(0.4);
    EXPECT_FLOAT_EQ(HealthOf(enemy).Value, c.healthAfterHit);
    if (!c.dead) {
      EXPECT_FLOAT_EQ(enemy.NavMeshSpeed.Get(), c.speed);
    }
    StepSeconds(2.5);
    if (c.dead) {
      EXPECT_FALSE(host->runtime.Ecs().IsAlive(entity)) << "died and was removed";
      continue;
    }
    EXPECT_FLOAT_EQ(HealthOf(enemy).Value, c.healthTwoSecondsLater);
    EXPECT_FALSE(enemy.IsDead.Get());
  }
  EXPECT_EQ(Kills("host-player"), 1) << "the instant kill; a burn death credits nobody";
}

}  // namespace
}  // namespace tamo::hitstest
