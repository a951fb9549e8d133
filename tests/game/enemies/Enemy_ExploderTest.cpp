/*
 * Lets shipped exploders walk, aim and blow up on a simulated host, and checks the timing, who is
 * hurt and how they leave the match. The tests spawn them with weapons whose aim, shoot and fire
 * times are known, put the player at a set distance, step frames, and then read the state changes,
 * the health and the sounds counted by the host's probe. Where a test calls SetState or
 * SetBehavior itself, it first holds the enemies with SetCeaseFire and makes the calls inside
 * host->Do.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Runtime.h"
#include "tests/game/enemies/EnemyKindsSupport.h"

namespace tamo::enemytest {
namespace {

using Audio::SoundsetCategory;

class ExploderTest : public ::testing::Test, public EnemyKindsSession {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a session that did
  // not start.
  void SetUp() override { ASSERT_TRUE(Start()) << Logs(); }

  // A shipped exploder whose weapon has the test's timings.
  Enemy_Exploder& Exploder(Vector3 at, std::shared_ptr<Weapon> weapon, bool dieOnAttack = true) {
    return SpawnKind<Enemy_Exploder>(kExploderTemplate, at, [&](Enemy_Exploder& e) {
      e.EquippedWeapon = weapon;
      // The list is replaced, not added to, so the test's weapon is the only one the exploder
      // carries.
      e.Weapons = {weapon};
      e.WalkDuration = 1;
      e.DieOnAttack = dieOnAttack;
    });
  }
  static std::shared_ptr<Weapon> Blast(float fireRate = 1, float aim = 0.6f, float shoot = 0.5f) {
    std::shared_ptr<Weapon> weapon = TestWeapon(3, fireRate, aim, shoot);
    // With no bullets in a shot, health the player loses in these tests comes from the blast
    // itself.
    weapon->BulletsPerShot = 0;
    return weapon;
  }
};

TEST_F(ExploderTest, ADefaultExploderWalksAimsBlowsUpAndIsGoneSoonAfter) {
  hostPlayer().GetTransform().SetPosition({0, 0, 10});
  Enemy_Exploder& exploder = Exploder({0, 0, 0}, Blast());
  // Copied now, because the exploder is destroyed during the 3 s watch and the reference is dead
  // after it.
  const std::uint32_t netId = exploder.NetId();
  const std::vector<Entered> states = WatchStates(exploder, 3);
  // The state it starts in plus four changes. They take about 1 + 0.6 s and a frame, so the 3 s
  // watch holds them all.
  ASSERT_EQ(states.size(), 5u);
  EXPECT_EQ(states[1].state, State::WALKING);
  EXPECT_EQ(states[2].state, State::AIMING);
  EXPECT_NEAR(states[2].at - states[1].at, 1, kFrames) << "it walks WalkDuration";
  EXPECT_EQ(states[3].state, State::ATTACKING);
  EXPECT_NEAR(states[3].at - states[2].at, 0.6, kFrames) << "it aims the weapon's aim time";
  EXPECT_EQ(states[4].state, State::DEAD);
  EXPECT_NEAR(states[4].at - states[3].at, gametest::kFrameStep, 1e-6) << "FireRate 1: the attack at once";
  EXPECT_EQ(host->FindEnemy<Enemy_Exploder>(), nullptr);
  Step(3);
  // Comparing the whole list also catches a death that is announced twice.
  EXPECT_EQ(host->deaths, std::vector<std::uint32_t>{netId});
}

TEST_F(ExploderTest, TheBlastLeavesTheMatchAtOnceByItsOwnPath) {
  hostPlayer().GetTransform().SetPosition({0, 0, 2});
  Enemy_Exploder& exploder = Exploder({0, 0, 0}, Blast());
  const float hpBefore = hostPlayer()._Health.Get();
  // 120 frames are 2 s, enough for 1 s of walking and 0.6 s of aiming.
  ASSERT_TRUE(StepUntil([&] { return exploder.EnemyState.Get() == State::DEAD; }, 120)) << Logs();
  EXPECT_TRUE(match().enemies.empty()) << "out of the match's enemies at once";
  EXPECT_FLOAT_EQ(exploder.HP(), exploder.MaxHP) << "its health never ran out";
  EXPECT_LT(hostPlayer()._Health.Get(), hpBefore) << "the player beside it was struck";
  const SettingsManager& settings = *SettingsManager::Instance(host->runtime);
  EXPECT_EQ(hostProbe().shakes,
            (std::vector<std::pair<float, float>>{{settings.SmallShakeDuration, settings.SmallShakeAmount}}));
  Step(2);
  EXPECT_EQ(hostProbe().At(SoundsetCategory::EXPLOSIONS, "explosion_enemy"), 1u);
  EXPECT_EQ(hostProbe().At(SoundsetCategory::ATTACK, "enemy_exploder_shoot"), 1u);
  EXPECT_EQ(hostProbe().AtListener(SoundsetCategory::EXPLOSIONS, "explosion_enemy"), 0u) << "no death cry";

  // Destroyed 0.4 s after the blast; a bullet's late kill on the dying exploder changes nothing.
  host->HealthOf(exploder)->Value = 0;
  // With the two frames above this makes about 0.33 s since the blast, still short of 0.4 s; the
  // next 0.15 s bring it to about 0.48 s, when it must be gone.
  StepSeconds(0.3);
  ASSERT_NE(host->FindEnemy<Enemy_Exploder>(), nullptr);
  EXPECT_EQ(hostProbe().AtListener(SoundsetCategory::EXPLOSIONS, "explosion_enemy"), 0u);
  StepSeconds(0.15);
  EXPECT_EQ(host->FindEnemy<Enemy_Exploder>(), nullptr);
}

// A fast weapon over a long attack phase still strikes once per aiming cycle.
TEST_F(ExploderTest, WithoutDieOnAttackItStrikesOncePerAimingCycleAndLivesOn) {
  hostPlayer().GetTransform().SetPosition({0, 0, 2});
  // Fire rate 4 would allow a strike every 0.25 s within the 1 s attack phase. One strike per
  // cycle gives 0.5 s aim + 1 s attack = 1.5 s between strikes instead.
  Enemy_Exploder& exploder = Exploder({0, 0, 0}, Blast(4, 0.5f, 1), false);
  std::vector<double> strikes;
  for (int frame = 0; frame < 4 * 60; ++frame) {
    // A strike is noticed by its sound: the count is taken before and after the step, and a rise
    // dates the strike to this frame.
    const size_t before = hostProbe().At(SoundsetCategory::ATTACK, "enemy_exploder_shoot");
    Step();
    if (hostProbe().At(SoundsetCategory::ATTACK, "enemy_exploder_shoot") > before)
      strikes.push_back(host->runtime.Clock().Time());
  }
  ASSERT_GE(strikes.size(), 3u);
  for (size_t i = 1; i < strikes.size(); ++i) EXPECT_NEAR(strikes[i] - strikes[i - 1], 1.5, kFrames);
  EXPECT_NE(exploder.EnemyState.Get(), State::DEAD);
  EXPECT_EQ(match().enemies.size(), 1u);
  EXPECT_EQ(hostProbe().At(SoundsetCategory::EXPLOSIONS, "explosion_enemy"), 0u);
}

// The fire interval starts at the rate itself, not its inverse.
TEST_F(ExploderTest, TheFirstAttackWaitsForTheFireIntervalStartedAtTheRate) {
  // An attack is due once the timer reaches 1 / fireRate, and the timer starts at fireRate. Rate 2
  // starts at 2 with 0.5 needed and rate 1 starts at 1 with 1 needed, so both attack at once; rate
  // 0.5 starts at 0.5 with 2 needed and waits 1.5 s.
  struct Case {
    float fireRate;
    double delay;  // from entering ATTACKING to the blast
  };
  // One more enemy keeps the room from being cleared (and the fight stopped) by a blast.
  Spawn({0, 0, 100}, [](Enemy_Grunt& g) { g.EnemyBehavior = Behavior::STATIC; });
  for (const Case& c : {Case{2, 0}, Case{1, 0}, Case{0.5f, 1.5}}) {
    hostPlayer().GetTransform().SetPosition({0, 0, 2});
    // The attack phase of 3 s outlasts the longest wait of 1.5 s; a shorter one could end before
    // the blast.
    Enemy_Exploder& exploder = Exploder({0, 0, 0}, Blast(c.fireRate, 0.3f, 3));
    const std::vector<Entered> states = WatchStates(exploder, 3);
    ASSERT_GE(states.size(), 3u) << c.fireRate;
    // Counted from the end, so the check does not depend on which states came before the attack.
    const Entered& attacking = states[states.size() - 2];
    EXPECT_EQ(attacking.state, State::ATTACKING) << c.fireRate;
    EXPECT_EQ(states.back().state, State::DEAD) << c.fireRate;
    EXPECT_NEAR(states.back().at - attacking.at, c.delay + gametest::kFrameStep, kFrames) << c.fireRate;
    // 0.5 s, longer than the 0.4 s a blown-up exploder stays, so the next case starts without it.
    Step(30);
  }
}

TEST_F(ExploderTest, WhileAimingItOnlyGoesOnToAttackOrDies) {
  SetCeaseFire(true);  // the test drives it
  Enemy_Exploder& exploder = Exploder({0, 0, 0}, Blast());
  Step();
  host->Do([&] {
    exploder.SetState(State::AIMING);
    for (State refused : {State::IDLE, State::WALKING, State::RUNNING, State::STUNNED, State::SCARED}) {
      exploder.SetState(refused);
      EXPECT_EQ(exploder.EnemyState.Get(), State::AIMING) << static_cast<int>(refused);
    }
    // Set by hand in place of a strike. Entering AIMING again has to clear it, or the exploder
    // would go through its next cycle without attacking.
    exploder.HasAttacked = true;
    exploder.SetState(State::ATTACKING);
    EXPECT_EQ(exploder.EnemyState.Get(), State::ATTACKING);
    exploder.SetState(State::AIMING);
    EXPECT_FALSE(exploder.HasAttacked) << "a new aiming cycle may attack again";
    exploder.SetState(State::DEAD);
    EXPECT_EQ(exploder.EnemyState.Get(), State::DEAD);
  });
}

TEST_F(ExploderTest, AnExploderNeverTurnsAggressive) {
  SetCeaseFire(true);
  Enemy_Exploder& exploder = SpawnKind<Enemy_Exploder>(
      kExploderTemplate, {0, 0, 0}, [](Enemy_Exploder& e) { e.EnemyBehavior = Behavior::PASSIVE; });
  host->Do([&] {
    exploder.SetBehavior(Behavior::AGRESSIVE);
    EXPECT_EQ(exploder.EnemyBehavior.Get(), Behavior::PASSIVE);
    // Another change is still accepted, so the refusal above concerns AGRESSIVE alone and not
    // every call.
    exploder.SetBehavior(Behavior::ROAMING);
    EXPECT_EQ(exploder.EnemyBehavior.Get(), Behavior::ROAMING);
  });
}

TEST_F(ExploderTest, ItNotesOnceASecondWhetherAPlayerIsNear) {
  SetCeaseFire(true);
  hostPlayer().GetTransform().SetPosition({0, 0, 20});
  Enemy_Exploder& exploder = Exploder({0, 0, 0}, Blast());
  // Just over the one second between two checks, so at least one check has seen the player's new
  // place.
  StepSeconds(1.1);
  EXPECT_FALSE(exploder.PlayerInRange);
  hostPlayer().GetTransform().SetPosition({0, 0, 4});
  StepSeconds(1.1);
  EXPECT_TRUE(exploder.PlayerInRange);
}

}  // namespace
}  // namespace tamo::enemytest
