/*
 * Puts enemies into a hosted match and checks how health, state, movement, aim and attacks act on
 * one another. A test spawns an enemy with its fields set in a callback, steps so that it starts,
 * changes it inside host->Do, and reads the outcome at once or some steps later. Health drives
 * state: a value below one makes the enemy DEAD, which the match hears of at once, while the
 * object goes a moment later. Effects and death events are read from what the host recorded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/navigation/PathAgent.h"
#include "engine/scene/Transform.h"
#include "tests/game/enemies/EnemyTestSupport.h"

namespace tamo::enemytest {
namespace {

using engine::Quaternion;

class EnemyBaseTest : public ::testing::Test, public EnemySession {
 protected:
  // A fatal failure here keeps the test body from running, so the bodies can rely on a started
  // session.
  void SetUp() override { ASSERT_TRUE(Start()) << Logs(); }
};

// --- progressive difficulty ------------------------------------------------------------

struct DifficultyCase {
  // Room index: up to 2 the values stay as authored, and growth begins at 3.
  int room;
  bool isBoss;
  bool progressive;
  // Expected health from a base of 100, so hp / 100 is also the factor expected on damage.
  float hp;
};

class EnemyDifficultyTest : public EnemyBaseTest, public ::testing::WithParamInterface<DifficultyCase> {};

TEST_P(EnemyDifficultyTest, HealthAndDamageGrowFromTheThirdRoomOn) {
  const DifficultyCase c = GetParam();
  // Both modifiers are equal, so one expected factor serves health and damage. Room 3 gives 100 *
  // 1.5 = 150, room 4 gives 100 * 1.5 * 1.5 = 225.
  match().HpDifficultyModifierPerRoom = 1.5f;
  match().DamageDifficultyModifierPerRoom = 1.5f;
  match().AllowProgressiveDifficulty = c.progressive;
  // The room has to be set before the spawn, because health is scaled when the enemy starts.
  host->Rooms()->currentRoomIndex = c.room;
  EnemyBase& grunt = Spawn<EnemyBase>({5, 0, 5}, [&](EnemyBase& g) {
    g.MaxHP = 100;
    g.IsBoss = c.isBoss;
  });
  Step();
  EXPECT_FLOAT_EQ(grunt.MaxHP, c.hp);
  EXPECT_FLOAT_EQ(grunt.HP(), c.hp);
  EXPECT_FLOAT_EQ(host->HealthOf(grunt)->Value, c.hp);
  EXPECT_FLOAT_EQ(host->HealthOf(grunt)->Max, c.hp);
  // Damage follows the same rule, read at the moment of the attack.
  Weapon weapon;
  weapon.DamagePerBullet = 10;
  // For the 225 case this is 10 * 225 / 100 = 22.5.
  EXPECT_FLOAT_EQ(grunt.DifficultyDamage(weapon), 10 * c.hp / 100);
  EXPECT_EQ(host->visuals.barTexts, std::vector<std::string>{}) << "no bar object, no bar";
}

// The boss and the switched-off case use room 4, where an ordinary enemy would have 225, so an
// exemption that failed would show.
INSTANTIATE_TEST_SUITE_P(Rooms, EnemyDifficultyTest,
                         ::testing::Values(DifficultyCase{2, false, true, 100},
                                           DifficultyCase{3, false, true, 150},
                                           DifficultyCase{4, false, true, 225},
                                           DifficultyCase{4, true, true, 100},
                                           DifficultyCase{4, false, false, 100}));

// --- health -----------------------------------------------------------------------------

TEST_F(EnemyBaseTest, SetHPClampsToMaximumAndKillsBelowOne) {
  EnemyBase& grunt = Spawn<EnemyBase>({5, 0, 5}, [](EnemyBase& g) { g.MaxHP = 40; });
  Step();
  host->Do([&] {
    grunt.SetHP(50);
    EXPECT_FLOAT_EQ(grunt.HP(), 40);
    grunt.SetHP(12.5f);
    EXPECT_FLOAT_EQ(grunt.HP(), 12.5f);
    EXPECT_EQ(match().enemies.size(), 1u);
    // Anything below one counts as death and is stored as 0, although 12.5 above kept its
    // fraction.
    grunt.SetHP(0.5f);
    EXPECT_FLOAT_EQ(grunt.HP(), 0);
    EXPECT_EQ(grunt.EnemyState.Get(), State::DEAD);
    EXPECT_TRUE(match().enemies.empty()) << "the match heard of the death";
    // A dead enemy stores what it is given and does not die again.
    grunt.SetHP(0.25f);
    EXPECT_FLOAT_EQ(grunt.HP(), 0.25f);
  });
}

TEST_F(EnemyBaseTest, DeathRemovesTheObjectATenthOfASecondLaterAndRaisesOnDeath) {
  EnemyBase& grunt =
      Spawn<EnemyBase>({5, 0, 5}, [](EnemyBase& g) { g.DeathParticle = engine::AssetRef{"templates/Boom"}; });
  Step();
  // The id is copied now because the enemy may not be touched once its object is gone. The Ref can
  // still be asked whether it lives.
  const std::uint32_t netId = grunt.NetId();
  const engine::Ref<EnemyBase> handle(&grunt);
  host->Do([&] { grunt.SetHP(0); });
  // Checks on both sides of the tenth of a second: 0.05 s after the death, then 0.15 s.
  StepSeconds(0.05);
  EXPECT_TRUE(handle.IsAlive());
  StepSeconds(0.1);
  EXPECT_FALSE(handle.IsAlive());
  Step(2);
  EXPECT_EQ(host->deaths, std::vector<std::uint32_t>{netId});
  ASSERT_EQ(host->visuals.deaths.size(), 1u) << "the death effect where it died";
  EXPECT_EQ(host->visuals.deaths[0], (Vector3{5, 0, 5}));
}

TEST_F(EnemyBaseTest, AnEnemyDestroyedAliveLeavesNoEffectButStillRaisesOnDeath) {
  EnemyBase& grunt =
      Spawn<EnemyBase>({5, 0, 5}, [](EnemyBase& g) { g.DeathParticle = engine::AssetRef{"templates/Boom"}; });
  Step();
  const std::uint32_t netId = grunt.NetId();
  // The object is removed without its health being touched, so the enemy never dies in the sense
  // of SetHP. OnDeath follows the removal, the death effect only a real death.
  host->Do([&] { host->Server().Destroy(&grunt.Owner()); });
  Step(3);  // destroyed at the end of a frame, heard two late-frame pumps on
  EXPECT_EQ(host->deaths, std::vector<std::uint32_t>{netId});
  EXPECT_TRUE(host->visuals.deaths.empty());
}

TEST_F(EnemyBaseTest, LosingHealthLeavesADecalAndShowsTheBar) {
  SceneObject* bar = nullptr;
  // The bar is made and assigned in the callback so that the enemy already has it when it starts
  // and writes the first text.
  EnemyBase& grunt = Spawn<EnemyBase>({5, 0, 5}, [&](EnemyBase& g) {
    bar = host->runtime.CreateObject("Bar", &g.Owner());
    bar->SetActive(false);
    g.HPBar = engine::Ref<SceneObject>(bar);
    g.MaxHP = 40;
  });
  Step();
  EXPECT_EQ(host->visuals.barTexts, std::vector<std::string>{"40"});
  EXPECT_FALSE(bar->ActiveSelf()) << "full health hides the bar";
  host->Do([&] { grunt.SetHP(25); });
  EXPECT_TRUE(bar->ActiveSelf());
  ASSERT_FALSE(host->visuals.bars.empty());
  // The pair holds the current health and the maximum.
  EXPECT_EQ(host->visuals.bars.back(), (std::pair<float, float>{25, 40}));
}

// --- states -----------------------------------------------------------------------------

TEST_F(EnemyBaseTest, StateChangesAtOnceOrAfterADelayAndOnlyOnePending) {
  EnemyBase& grunt = Spawn<EnemyBase>({5, 0, 5});
  Step();
  host->Do([&] {
    grunt.SetState(State::WALKING);
    EXPECT_EQ(grunt.EnemyState.Get(), State::WALKING);
    // AIMING is due after 0.2 s, and the second request would have come first, at 0.05 s. The
    // checks at 0.1, 0.25 and 0.45 s show that it neither replaces the pending change nor follows
    // it.
    grunt.SetState(State::AIMING, 0.2f);
    grunt.SetState(State::ATTACKING, 0.05f);  // dropped: one change is pending
  });
  StepSeconds(0.1);
  EXPECT_EQ(grunt.EnemyState.Get(), State::WALKING);
  StepSeconds(0.15);
  EXPECT_EQ(grunt.EnemyState.Get(), State::AIMING);
  StepSeconds(0.2);
  EXPECT_EQ(grunt.EnemyState.Get(), State::AIMING) << "the dropped request never comes";
  // Both ways of leaving DEAD are tried, at once and after a delay.
  host->Do([&] {
    grunt.SetState(State::DEAD);
    grunt.SetState(State::IDLE);
    grunt.SetState(State::IDLE, 0.1f);
  });
  StepSeconds(0.2);
  EXPECT_EQ(grunt.EnemyState.Get(), State::DEAD) << "dead is final";
  EXPECT_TRUE(grunt.isStateBlockingActions);
}

TEST_F(EnemyBaseTest, DeathDropsAChangeStillPending) {
  EnemyBase& grunt = Spawn<EnemyBase>({5, 0, 5});
  Step();
  host->Do([&] {
    grunt.SetState(State::AIMING, 0.1f);
    grunt.SetHP(0);
  });
  // The state is read after 0.05 s because a dead enemy is removed a tenth of a second after its
  // death, and grunt must not be used beyond that.
  StepSeconds(0.05);
  EXPECT_EQ(grunt.EnemyState.Get(), State::DEAD);
  EXPECT_TRUE(grunt.isStateBlockingActions);
}

TEST_F(EnemyBaseTest, ABossKilledMidAttackDiesRatherThanBeingStunned) {
  Enemy_Boss& boss = Spawn<Enemy_Boss>({5, 0, 5}, [](Enemy_Boss& b) { b.StunAfterAttack = true; });
  SetCeaseFire(true);  // its system holds it
  Step();
  // The death comes straight out of ATTACKING, where StunAfterAttack could otherwise claim the
  // next state.
  host->Do([&] {
    boss.SetState(State::ATTACKING);
    boss.SetHP(0);
  });
  EXPECT_EQ(boss.EnemyState.Get(), State::DEAD);
}

TEST_F(EnemyBaseTest, StatesStartAndStopTheAgentAFrozenOneAtHalfSpeed) {
  // The agent is added in the callback so that it is there when the enemy starts.
  EnemyBase& grunt = Spawn<EnemyBase>({5, 0, 5}, [](EnemyBase& g) {
    g.Owner().AddComponent<engine::PathAgent>();
    g.WalkSpeed = 3;
    g.RunSpeed = 6;
  });
  Step();
  engine::PathAgent& agent = *grunt.Owner().GetComponent<engine::PathAgent>();
  EXPECT_FALSE(agent.CanMove()) << "an idle enemy starts held";
  host->Do([&] { grunt.SetState(State::WALKING); });
  EXPECT_TRUE(agent.CanMove());
  EXPECT_FLOAT_EQ(agent.MaxSpeed(), 3);
  host->Do([&] { grunt.SetState(State::ATTACKING); });
  EXPECT_FALSE(agent.CanMove());
  EXPECT_FLOAT_EQ(agent.MaxSpeed(), 0);
  // Half of RunSpeed 6 is 3. That equals WalkSpeed only by the choice of numbers.
  grunt.frozen = true;
  host->Do([&] { grunt.SetState(State::RUNNING); });
  EXPECT_FLOAT_EQ(agent.MaxSpeed(), 3);
  // The enemy is still frozen here, yet SCARED gets the full RunSpeed of 6.
  host->Do([&] { grunt.SetState(State::SCARED); });
  EXPECT_FLOAT_EQ(agent.MaxSpeed(), 6) << "fear is never slowed";
  EXPECT_TRUE(grunt.isStateBlockingActions);
}

TEST_F(EnemyBaseTest, AimingFixesTheAimPointAtTheTargetOnTheEnemysHeight) {
  EnemyBase& grunt = Spawn<EnemyBase>({5, 1, 5});
  Step();
  // The player stands on height 0 and the enemy on 1. The aim point takes x and z from the player
  // and y from the enemy, which gives (5, 1, 9), straight along +z.
  hostPlayer().GetTransform().SetPosition({5, 0, 9});
  host->Do([&] {
    grunt.SetTarget(&hostPlayer().Owner());
    grunt.SetState(State::AIMING);
  });
  EXPECT_EQ(grunt.AimTarget, (Vector3{5, 1, 9}));
  EXPECT_NEAR(grunt.GetTransform().Forward().z, 1, 1e-4) << "it turns to the aim point";
  host->Do([&] {
    grunt.SetTarget(nullptr);
    // Passing through IDLE makes the next AIMING a new change of state, so the aim point is worked
    // out again, this time without a target.
    grunt.SetState(State::IDLE);
    grunt.SetState(State::AIMING);
  });
  EXPECT_EQ(grunt.AimTarget, Vector3{}) << "no target, no aim";
}

TEST_F(EnemyBaseTest, AStaticEnemyKeepsItsBehaviourAndItsPlace) {
  EnemyBase& roamer = Spawn<EnemyBase>({5, 0, 5});
  EnemyBase& fixed = Spawn<EnemyBase>({-5, 0, 5}, [](EnemyBase& g) { g.EnemyBehavior = Behavior::STATIC; });
  Step();
  host->Do([&] {
    roamer.SetBehavior(Behavior::ROAMING);
    fixed.SetBehavior(Behavior::ROAMING);
    // The height of 7 is replaced by the enemy's own 0. The fixed enemy ignores the point, and its
    // destination remains where it stands.
    roamer.SetTarget(Vector3{1, 7, 2});
    fixed.SetTarget(Vector3{1, 7, 2});
  });
  EXPECT_EQ(roamer.EnemyBehavior.Get(), Behavior::ROAMING);
  EXPECT_EQ(fixed.EnemyBehavior.Get(), Behavior::STATIC);
  EXPECT_EQ(roamer._navMeshDestination.Get(), (Vector3{1, 0, 2})) << "on the enemy's own height";
  EXPECT_EQ(fixed._navMeshDestination.Get(), (Vector3{-5, 0, 5}));
}

// --- targets ----------------------------------------------------------------------------

TEST_F(EnemyBaseTest, TheNearestActivePlayerWithinTheDistanceIsTheTarget) {
  hostPlayer().GetTransform().SetPosition({0, 0, 6});
  PlayerController& near = AddPlayer({0, 0, 3});
  PlayerController& twin = AddPlayer({0, 0, -3});
  EnemyBase& grunt = Spawn<EnemyBase>({0, 0, 0});
  Step();
  host->Do([&] {
    // Distances are taken from the point passed in, not from the enemy. From the origin the
    // nearest players are 3 away, outside 2.9. From z = 5 the host's player is 1 away and near 2.
    // From z = 2 near is 1 away and the host's player 4.
    EXPECT_EQ(grunt.getTargetPlayer({0, 0, 0}, 2.9f), nullptr);
    // Of two equally near players the later one in the list wins.
    EXPECT_EQ(grunt.getTargetPlayer({0, 0, 0}, 10), &twin.Owner());
    EXPECT_EQ(grunt.getTargetPlayer({0, 0, 5}, 10), &hostPlayer().Owner());
    EXPECT_EQ(grunt.getTargetPlayer({0, 0, 2}, 10), &near.Owner());
  });
}

TEST_F(EnemyBaseTest, RandomDestinationsLieAboutTheDistanceAwayOnTheGround) {
  EnemyBase& grunt = Spawn<EnemyBase>({0, 0, 0});
  Step();
  host->Do([&] {
    // A distance of zero gives back the centre itself.
    EXPECT_EQ(grunt.getNewRandomTargetVector3({3, 1, 4}, 0), (Vector3{3, 1, 4}));
    // A fixed seed makes the fifty draws the same on each run.
    host->runtime.Rng().Seed(7);
    for (int i = 0; i < 50; ++i) {
      const Vector3 point = grunt.getNewRandomTargetVector3({3, 1, 4}, 5);
      EXPECT_FLOAT_EQ(point.y, 1);
      const float away = std::hypot(point.x - 3, point.z - 4);
      // Clamped with the height in the length: just short of the distance.
      EXPECT_LE(away, 5.f + 1e-4f);
      // A height part of 1 within a length of 5 leaves sqrt(25 - 1), about 4.90, along the ground,
      // so 4.8 is a close lower bound.
      EXPECT_GE(away, 4.8f);
    }
  });
}

// --- attacks ----------------------------------------------------------------------------

struct FanCase {
  int bullets;
  int spread;
  // Expected yaws in ascending order. Their number is also the number of bullets expected.
  std::vector<float> yaws;
};

class EnemyFanTest : public EnemyBaseTest, public ::testing::WithParamInterface<FanCase> {};

TEST_P(EnemyFanTest, ABulletPerShotSpreadAroundTheEnemysYaw) {
  const FanCase c = GetParam();
  EnemyBase& grunt = Spawn<EnemyBase>({2, 0, 3}, [&](EnemyBase& g) {
    g.EquippedWeapon = TestWeapon();
    g.EquippedWeapon->BulletsPerShot = c.bullets;
    g.EquippedWeapon->BulletSpread = c.spread;
    g.EquippedWeapon->BulletSpeed = 7;
    // Turned to 90 degrees so that the yaws prove the fan follows the enemy and not the world
    // axes.
    g.GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));
  });
  Step();
  host->Do([&] { grunt.Attack(); });
  std::vector<Bullet*> bullets = host->Bullets();
  // Must stop the test on a mismatch, because the loop below indexes c.yaws by the number of
  // bullets found.
  ASSERT_EQ(bullets.size(), c.yaws.size());
  std::vector<float> yaws;
  for (Bullet* bullet : bullets) {
    yaws.push_back(bullet->entityRotation.Get().EulerAngles().y);
    EXPECT_EQ(bullet->entityPosition.Get(), (Vector3{2, 1, 3}))
        << "enemies without a laser fire from height 1";
    EXPECT_EQ(bullet->enemyNetId, grunt.NetId());
    EXPECT_FLOAT_EQ(bullet->speed, 7);
    EXPECT_FLOAT_EQ(bullet->damage, 10);
    EXPECT_EQ(bullet->Owner().Tag(), "Enemy");
    EXPECT_EQ(bullet->Owner().Layer(), 11);
  }
  // The order in which bullets are listed is not part of the rule, so they are sorted to match the
  // ascending list.
  std::sort(yaws.begin(), yaws.end());
  for (size_t i = 0; i < yaws.size(); ++i) EXPECT_NEAR(yaws[i], c.yaws[i], 1e-3);
  EXPECT_EQ(host->visuals.shootParticles, 0) << "no muzzle flash object";
}

// One bullet ignores the spread. Three at 30 lie at 90 and 15 to either side. Two at 25 are not
// centred: half of 25 is cut to the whole number 12, giving 78, and the other bullet flies at 90.
INSTANTIATE_TEST_SUITE_P(Fans, EnemyFanTest,
                         ::testing::Values(FanCase{0, 30, {}}, FanCase{1, 30, {90}},
                                           FanCase{3, 30, {75, 90, 105}}, FanCase{2, 25, {78, 90}}));

TEST_F(EnemyBaseTest, AStrikeReachesAPlayerThreeUnitsAheadButNotFour) {
  EnemyBase& grunt = Spawn<EnemyBase>({0, 0, 0}, [](EnemyBase& g) {
    g.EquippedWeapon = TestWeapon();
    g.EquippedWeapon->DamagePerBullet = 15;
    g.enemyWeaponType = EnemyWeaponType::MELEE;
  });
  PlayerController& far = AddPlayer({0, 0, 4});
  // The enemy is unturned and faces +z, so both players are straight ahead and only distance
  // separates them. The nearer one drops from 100 to 85, the weapon's damage of 15.
  hostPlayer().GetTransform().SetPosition({0, 0, 3});
  Step();
  host->Do([&] { grunt.Attack(); });
  EXPECT_FLOAT_EQ(hostPlayer()._Health.Get(), 85);
  EXPECT_FLOAT_EQ(far._Health.Get(), 100);
  EXPECT_TRUE(host->Bullets().empty()) << "a strike fires nothing";
}

TEST_F(EnemyBaseTest, WithoutAWeaponThereIsNoAttack) {
  EnemyBase& grunt =
      Spawn<EnemyBase>({0, 0, 0}, [](EnemyBase& g) { g.enemyWeaponType = EnemyWeaponType::BOSS_BOTH; });
  // Two units ahead is within the reach of a strike, so a strike made without a weapon would cost
  // this player health.
  hostPlayer().GetTransform().SetPosition({0, 0, 2});
  Step();
  host->Do([&] { grunt.Attack(); });
  EXPECT_TRUE(host->Bullets().empty());
  EXPECT_FLOAT_EQ(hostPlayer()._Health.Get(), 100);
}

// --- lead prediction ----------------------------------------------------------------------

TEST_F(EnemyBaseTest, LastPosIsWhereTheEnemyStoodAtTheEndOfThePreviousFrame) {
  EnemyBase& grunt = Spawn<EnemyBase>({0, 0, 0});
  Step();
  grunt.GetTransform().SetPosition({1, 0, 0});
  Step();
  // Moved without a step, so lastPos still holds the place recorded at the end of the last frame.
  // The difference to the current position, here 1 along x, is the movement since then.
  grunt.GetTransform().SetPosition({2, 0, 0});
  EXPECT_EQ(grunt.lastPos, (Vector3{1, 0, 0}));
}

}  // namespace
}  // namespace tamo::enemytest
