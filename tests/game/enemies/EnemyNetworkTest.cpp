/*
 * Checks how an enemy served by the host appears on one client. State, target and health are
 * changed on the server and must reach the client's copy, while a change attempted on the client
 * is refused and logged. The tests keep `served` and `copy` side by side, step both devices until
 * they agree, and then look at effects such as health bars and death events. The second test shows
 * that the copy follows the server's attack cycle without running timers itself.
 */
#include <gtest/gtest.h>

#include "engine/net/NetworkGuards.h"
#include "game/core/Debug.h"
#include "tests/game/enemies/EnemyTestSupport.h"

namespace tamo::enemytest {
namespace {

class EnemyAcrossDevices : public ::testing::Test, public EnemySession {
 protected:
  EnemyAcrossDevices() : EnemySession(1) {}
  void SetUp() override { ASSERT_TRUE(Start()) << Logs(); }
  EnemyDevice& client() { return *clients[0]; }
};

TEST_F(EnemyAcrossDevices, TheClientSeesStateTargetHealthAndDeath) {
  SceneObject* bar = nullptr;
  Enemy_Grunt& served = Spawn({4, 0, 4}, [&](Enemy_Grunt& g) {
    g.MaxHP = 40;
    g.EnemyBehavior = Behavior::STATIC;
  });
  SetCeaseFire(true);  // the server's system holds it: the test drives it
  ASSERT_TRUE(StepUntil([&] { return client().FindEnemy() != nullptr; })) << Logs();
  Enemy_Grunt& copy = *client().FindEnemy();
  // What the shared template would give the client's copy.
  bar = client().runtime.CreateObject("Bar", &copy.Owner());
  // MakeGrunt builds the copy in code, so the bar and maximum health set on one device don't exist
  // on the other and are filled in by hand. The bar check below needs both: it expects 25 of 40.
  copy.HPBar = engine::Ref<SceneObject>(bar);
  copy.MaxHP = 40;
  const std::uint32_t netId = served.NetId();
  EXPECT_EQ(copy.NetId(), netId);
  EXPECT_FLOAT_EQ(copy.HP(), 40) << "the first state carries the health";
  EXPECT_TRUE(client().HealthOf(copy)) << "the client's entity is set up too";

  host->Do([&] {
    served.SetTarget(&hostPlayer().Owner());
    served.SetState(State::STUNNED);
    served.SetHP(25);
  });
  // Waits for both values together, so the checks below don't run on a half-updated copy.
  ASSERT_TRUE(StepUntil([&] { return copy.EnemyState.Get() == State::STUNNED && copy.HP() == 25; }))
      << Logs();
  EXPECT_TRUE(copy.isStateBlockingActions) << "the hook applied the state";
  EXPECT_EQ(copy._previousState, State::IDLE);
  ASSERT_TRUE(copy.Target.Get());
  // Each device has its own player objects, so the target is compared by network id and not by
  // pointer.
  EXPECT_EQ(copy.Target.Get()->GetComponent<PlayerController>()->NetId(), hostPlayer().NetId());
  ASSERT_FALSE(client().visuals.bars.empty());
  EXPECT_EQ(client().visuals.bars.back(), (std::pair<float, float>{25, 40}));

  // Only the server changes an enemy.
  client().Do([&] {
    // The refusal is logged as a warning, which must pass the log level to be counted below.
    Debug::SetLogLevel(2);  // warnings through
    copy.SetState(State::ATTACKING);
  });
  EXPECT_EQ(copy.EnemyState.Get(), State::STUNNED);
  EXPECT_EQ(client().log.Count(engine::ServerOnlyText("void EnemyBase::SetState(State)")), 1u);

  host->Do([&] { served.SetHP(0); });
  ASSERT_TRUE(StepUntil([&] { return client().FindEnemy() == nullptr; }, 30)) << Logs();
  EXPECT_EQ(host->FindEnemy(), nullptr);
  // A few more frames give a repeated death event time to show up; the lists below must hold
  // exactly one id.
  Step(3);
  EXPECT_EQ(client().deaths, std::vector<std::uint32_t>{netId});
  EXPECT_EQ(host->deaths, std::vector<std::uint32_t>{netId});
}

TEST_F(EnemyAcrossDevices, AClientsEnemiesOnlyHoldStill) {
  // Three units away is well inside the weapon's aim range of 10, so the grunt attacks from where
  // it is.
  hostPlayer().GetTransform().SetPosition({0, 0, 3});
  Enemy_Grunt& served = Spawn({0, 0, 0}, [](Enemy_Grunt& g) {
    g.EnemyBehavior = Behavior::AGRESSIVE;
    g.EquippedWeapon = TestWeapon(10, 2, 0.5f, 1);
  });
  ASSERT_TRUE(StepUntil([&] { return served.EnemyState.Get() == State::ATTACKING; })) << Logs();
  Enemy_Grunt& copy = *client().FindEnemy();
  // The client's copy has no weapon of its own: were its system to tick it, it would stay
  // idle. It follows the server's cycle instead.
  EXPECT_TRUE(StepUntil([&] { return copy.EnemyState.Get() == State::ATTACKING; }, 30));
  // The value still reads 5 after all these frames, whereas a running timer would have moved it.
  EXPECT_FLOAT_EQ(copy._timeSinceTarget, 5) << "no timers run on a client";
}

}  // namespace
}  // namespace tamo::enemytest
