// Whole fights across devices: a client's player kills a grunt on the server, a grunt's
// shots and its body hurt players of other devices, and every device agrees on the result.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "CombatTestSupport.h"
#include "engine/physics/Rigidbody.h"

namespace tamo::integrationtest {
namespace {

class CombatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(session.Start());
    session.BeginFight();
    for (GameDevice* device : session.Devices()) device->ui = {};
  }
  CombatSession session;
};

TEST_F(CombatTest, AClientsAutoShootingKillsAGruntOnTheServerCreditedOnceToThatClient) {
  ASSERT_NO_FATAL_FAILURE(session.Spread("client0", {0, 0, -6}));
  Enemy_Grunt* grunt = session.SpawnGrunt({0, 0, -2});
  ASSERT_NE(grunt, nullptr) << session.Logs();
  const std::uint32_t id = grunt->NetId();
  ASSERT_TRUE(session.StepUntil([&] {
    for (EnemyBase* copy : session.CopiesOf(id))
      if (!copy) return false;
    return true;
  })) << session.Logs();
  session.GiveStick(0);

  std::set<std::uint32_t> shots;
  ASSERT_TRUE(session.StepUntil(
      [&] {
        for (Bullet* bullet : session.ServerBulletsOf("client0")) shots.insert(bullet->NetId());
        for (EnemyBase* copy : session.CopiesOf(id))
          if (copy) return false;
        return true;
      },
      600))
      << "the grunt outlived ten seconds of fire\n"
      << session.Logs();
  session.Step(10);

  MatchManager* match = session.host->Match();
  // 40 health at 10 a shot: at least four of the client's shots, all the server's bullets.
  EXPECT_GE(shots.size(), 4u);
  EXPECT_EQ(session.host->log.Count("CmdFire refused"), 0u) << session.Logs();
  session.ExpectOneKillShownTo(0);
  EXPECT_EQ(match->GetPlayerData("client1").killCount, 0);
  EXPECT_EQ(match->GetPlayerData("host").killCount, 0);
  EXPECT_TRUE(match->enemies.empty());
}

// The grunt fires single shots, the boss fans of seven; either aims at the player nearest.
class EnemyFireTest : public CombatTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(EnemyFireTest, AimsAtARemoteClientsPlayerAndItsHitsArriveOnEveryDeviceOnce) {
  const Vector3 spot{-6, 0, 5};
  ASSERT_NO_FATAL_FAILURE(session.Spread("client1", spot));
  EnemyBase* enemy = session.SpawnEnemy(GetParam(), spot + Vector3{0, 0, 4});
  ASSERT_NE(enemy, nullptr) << session.Logs();
  PlayerController* target = session.ServerCopy("client1");

  std::set<std::uint32_t> shots;
  float damage = 0;
  bool aimedAtTarget = false;
  // Until the target is down to half, short of dying (which would hide hits).
  for (int frame = 0; frame < 10 * 60 && target->_Health.Get() > 50; ++frame) {
    session.Step();
    aimedAtTarget |= enemy->Target.Get().Get() == &target->Owner();
    for (Bullet* bullet : session.host->runtime.FindObjectsOfType<Bullet>())
      if (bullet->Owner().CompareTag("Enemy")) {
        shots.insert(bullet->NetId());
        damage = bullet->damage;
      }
  }
  session.Step(30);

  EXPECT_TRUE(aimedAtTarget);
  ASSERT_GE(shots.size(), 2u) << session.Logs();
  ASSERT_GT(damage, 0);
  const float health = target->_Health.Get();
  const float hits = (100 - health) / damage;
  EXPECT_GE(hits, 1) << "no shot of " << shots.size() << " hit";
  EXPECT_LE(hits, static_cast<float>(shots.size()));
  EXPECT_NEAR(hits, std::round(hits), 1e-3f) << "each hit costs one bullet's damage";
  for (GameDevice* device : session.Devices()) {
    SCOPED_TRACE(device->runtime.Prefs().GetString("playerID"));
    EXPECT_FLOAT_EQ(device->PlayerWithId("client1")->_Health.Get(), health);
    EXPECT_FLOAT_EQ(device->PlayerWithId("client0")->_Health.Get(), 100);
    EXPECT_FLOAT_EQ(device->PlayerWithId("host")->_Health.Get(), 100);
  }
  // The owner's HUD followed, each step whole hits (two in one server frame show as one).
  const auto& changes = session.clients[1]->ui.hpChanges;
  ASSERT_FALSE(changes.empty());
  EXPECT_FLOAT_EQ(changes.back().second, health);
  float before = 100;
  for (const auto& [max, now] : changes) {
    EXPECT_GT(before, now);
    EXPECT_NEAR((before - now) / damage, std::round((before - now) / damage), 1e-3f)
        << before << " -> " << now;
    before = now;
  }
}

INSTANTIATE_TEST_SUITE_P(Enemies, EnemyFireTest,
                         ::testing::Values("templates/Enemy_Grunt", "templates/Enemy_Boss"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param).substr(std::string("templates/Enemy_").size());
                         });

TEST_F(CombatTest, ARemoteClientsPlayerRunningIntoAnEnemyTakesItsContactDamageOnce) {
  ASSERT_NO_FATAL_FAILURE(session.Spread("client0", {0, 0, -6}));
  Enemy_Grunt* grunt = session.SpawnGrunt({0, 0, -3});
  ASSERT_NE(grunt, nullptr);
  // An unarmed grunt that bullets cannot hurt: only the bodies meet.
  session.host->Do([&] {
    grunt->EquippedWeapon.reset();
    grunt->AllowDamage = false;
  });
  PlayerController* serverCopy = session.ServerCopy("client0");
  // Box2D makes contacts only when one side is dynamic: the remote player's copy on the
  // server must be, as the enemy is kinematic.
  const auto* playerBody = serverCopy->Owner().GetComponent<engine::Rigidbody>();
  const auto* enemyBody = grunt->Owner().GetComponent<engine::Rigidbody>();
  ASSERT_TRUE(playerBody && enemyBody);
  EXPECT_EQ(playerBody->Type(), engine::BodyType::Dynamic);
  EXPECT_EQ(enemyBody->Type(), engine::BodyType::Kinematic);

  // The client's stick held forward: its player runs north into the grunt.
  GameDevice& runner = *session.clients[0];
  runner.Do([&] {
    auto* stick = runner.runtime.CreateObject("Stick")->AddComponent<SingleStick>();
    stick->IsDown = true;
    stick->_inputVector = {0, 0, 1};
  });
  ASSERT_TRUE(session.StepUntil([&] { return serverCopy->_Health.Get() < 100; }, 180))
      << "no contact within three seconds\n"
      << session.Logs();
  runner.Do([&] { StickControllerBase::Instance(runner.runtime)->IsDown = false; });
  session.Step(30);

  const float expected = 100 - grunt->CollisionDamage * session.host->Match()->EnemyDamageFactor(false);
  for (GameDevice* device : session.Devices()) {
    SCOPED_TRACE(device->runtime.Prefs().GetString("playerID"));
    EXPECT_FLOAT_EQ(device->PlayerWithId("client0")->_Health.Get(), expected);
  }
  EXPECT_FLOAT_EQ(grunt->HP(), grunt->MaxHP * session.host->Match()->EnemyHpFactor(false));
}

}  // namespace
}  // namespace tamo::integrationtest
