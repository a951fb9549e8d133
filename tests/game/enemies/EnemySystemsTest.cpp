/*
 * Measures the timing of the enemies' behaviour systems on a host without clients: the attack
 * cycle, stun, burning, wandering, target choice and cease fire. A test places the player, spawns
 * an enemy with known durations and steps the game frame by frame. Watch turns those frames into a
 * list of state changes with times and bullet counts, which are compared with sums of the
 * configured durations. Since timers advance in whole frames, times are checked within a tolerance
 * of 3.5 frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "engine/navigation/PathAgent.h"
#include "engine/scene/Transform.h"
#include "game/enemies/Enemy_Grunt_System.h"
#include "tests/game/enemies/EnemyTestSupport.h"

namespace tamo::enemytest {
namespace {

class EnemySystemsTest : public ::testing::Test, public EnemySession {
 protected:
  void SetUp() override { ASSERT_TRUE(Start()) << Logs(); }

  // When an enemy's state changes, frame by frame, and how many bullets were out then.
  struct Change {
    State state;
    // Seconds since the watch began; the first entry is the starting state at 0.
    double at;
    size_t bullets;
  };
  // With `passing`, a state held for less than a frame (a delayed change, then another in
  // the same frame's tick) shows as the one before the last; not for the boss, whose stun
  // sets the one before the last itself.
  std::vector<Change> Watch(const EnemyBase& enemy, double seconds, bool passing = false) {
    std::vector<Change> changes;
    // Every bullet fired so far, also those that have already hit the player.
    std::set<std::uint64_t> fired;
    // Ids are gathered in a set, so a bullet seen over many frames counts once and one that has
    // vanished still counts.
    auto count = [&] {
      for (Bullet* bullet : host->Bullets()) fired.insert(bullet->Owner().Id().Packed());
      return fired.size();
    };
    const double start = host->runtime.Clock().Time();
    State last = enemy.EnemyState.Get();
    changes.push_back({last, 0, count()});
    // Adding 0.5 before the cast rounds to the nearest frame: a quotient such as 269.9999 gives
    // 270 frames, where plain truncation would give 269.
    for (int frame = 0; frame < static_cast<int>(seconds / gametest::kFrameStep + 0.5); ++frame) {
      Step();
      // Counted before the early `continue`, because a bullet fired and gone between two state
      // changes would otherwise be missed.
      const size_t bullets = count();
      if (enemy.EnemyState.Get() == last) continue;
      const double at = host->runtime.Clock().Time() - start;
      // If the last seen state was ATTACKING, the current one is WALKING and the previous one is
      // IDLE, then IDLE was passed within this frame. It is added first, with the same time and
      // bullet count.
      if (passing && enemy._previousState != last) changes.push_back({enemy._previousState, at, bullets});
      last = enemy.EnemyState.Get();
      changes.push_back({last, at, bullets});
    }
    return changes;
  }
};

// Timers and delays run in whole frames.
constexpr double kTolerance = 3.5 * gametest::kFrameStep;

TEST_F(EnemySystemsTest, AStaticGruntRestsAimsFiresAndRestsAgain) {
  // Inside both the aggravation range of 5 and the weapon's aim range of 10, so a grunt that stays
  // put can still attack.
  hostPlayer().GetTransform().SetPosition({3, 0, 0});
  Enemy_Grunt& grunt = Spawn({0, 0, 0}, [](Enemy_Grunt& g) {
    g.EnemyBehavior = Behavior::STATIC;
    g.AggravationRange = 5;
    g.TimeToWalkBetweenShootAndAim = 1;
    g.EquippedWeapon = TestWeapon(10, 2, 0.5f, 1.2f);
  });
  const std::vector<Change> changes = Watch(grunt, 4.5);
  ASSERT_GE(changes.size(), 5u);
  EXPECT_EQ(changes[0].state, State::IDLE);
  // A second of rest, then aiming 0.2 s after it decided to aim.
  EXPECT_EQ(changes[1].state, State::AIMING);
  EXPECT_NEAR(changes[1].at, 1.2, kTolerance);
  // The player stands on the positive x axis, so facing it means a forward x of 1.
  EXPECT_NEAR(grunt.GetTransform().Forward().x, 1, 1e-3) << "it faced the player";
  EXPECT_EQ(changes[2].state, State::ATTACKING);
  // The 1.2 s before aiming plus the weapon's aim time of 0.5 s.
  EXPECT_NEAR(changes[2].at, 1.7, kTolerance);
  EXPECT_EQ(changes[2].bullets, 0u);
  // Two shots half a second apart during the 1.2 s of fire, then rest 0.2 s later.
  EXPECT_EQ(changes[3].state, State::IDLE);
  EXPECT_NEAR(changes[3].at - changes[2].at, 1.4, kTolerance);
  EXPECT_EQ(changes[3].bullets, 2u);
  EXPECT_EQ(changes[4].state, State::AIMING);
  // The second rest lasts as long as the first, 1 s plus the 0.2 s delay, so the cycle repeats
  // without drifting.
  EXPECT_NEAR(changes[4].at - changes[3].at, 1.2, kTolerance);
}

TEST_F(EnemySystemsTest, AGruntWhoseAimPointIsOutOfRangeRestsAfterItsAttack) {
  hostPlayer().GetTransform().SetPosition({0, 0, 4});
  Enemy_Grunt& grunt = Spawn({0, 0, 0}, [](Enemy_Grunt& g) {
    g.EnemyBehavior = Behavior::AGRESSIVE;
    g.EquippedWeapon = TestWeapon(10, 2, 0.5f, 1);
  });
  // The aim point has been fixed by the time the attack starts; changing it sooner could be
  // overwritten.
  ASSERT_TRUE(StepUntil([&] { return grunt.EnemyState.Get() == State::ATTACKING; }, 120));
  // The aim point stays where it was fixed: moving it out of range is what ends the cycle.
  grunt.AimTarget = Vector3{0, 0, 40};
  // Passing states are recorded because the player is still near: the grunt may leave IDLE again
  // in the very frame it enters it.
  const std::vector<Change> changes = Watch(grunt, 1.5, true);
  ASSERT_GE(changes.size(), 2u);
  EXPECT_EQ(changes[1].state, State::IDLE);
  // One second of fire plus the 0.2 s delay of the change.
  EXPECT_NEAR(changes[1].at, 1.2, kTolerance);
}

TEST_F(EnemySystemsTest, ABossWithStunAfterAttackIsStunnedThenStartsOver) {
  hostPlayer().GetTransform().SetPosition({0, 0, 5});
  Enemy_Boss& boss = Spawn<Enemy_Boss>({0, 0, 0}, [](Enemy_Boss& b) {
    b.EnemyBehavior = Behavior::AGRESSIVE;
    b.StunAfterAttack = true;
    b.StunDuration = 3;
    b.EquippedWeapon = TestWeapon(12, 2, 0.5f, 1);
    b.enemyWeaponType = EnemyWeaponType::BOSS_RANGED;
  });
  ASSERT_TRUE(StepUntil([&] { return boss.EnemyState.Get() == State::ATTACKING; }, 120));
  EXPECT_TRUE(host->Bullets().empty());
  Step();
  EXPECT_EQ(host->Bullets().size(), 1u) << "the boss's first shot comes at the next tick";
  // The watch starts one frame into the attack, so the fire time comes out about a frame short,
  // which the tolerance covers.
  const std::vector<Change> changes = Watch(boss, 4.5);
  ASSERT_GE(changes.size(), 3u);
  EXPECT_EQ(changes[1].state, State::STUNNED);
  // The stun follows the 1 s of fire directly, without the 0.2 s a grunt takes to change.
  EXPECT_NEAR(changes[1].at, 1, kTolerance);
  EXPECT_EQ(changes[2].state, State::IDLE);
  EXPECT_NEAR(changes[2].at - changes[1].at, 3, kTolerance);
}

TEST_F(EnemySystemsTest, BurningTakesItsDamageOncePerSecond) {
  Enemy_Grunt& grunt = Spawn({0, 0, 30}, [](Enemy_Grunt& g) {
    g.MaxHP = 40;
    g.EnemyBehavior = Behavior::STATIC;
  });
  // Lets the grunt run a first frame before it is set on fire.
  Step();
  grunt.isOnFire = true;
  grunt.burnDamage = 5;
  // The checks sit between the full seconds, so frame rounding can't tip them: 0.9 s gives no
  // damage, 1.1 s one dose (40 - 5 = 35) and 2.1 s two doses (30).
  StepSeconds(0.9);
  EXPECT_FLOAT_EQ(grunt.HP(), 40);
  StepSeconds(0.2);
  EXPECT_FLOAT_EQ(grunt.HP(), 35);
  StepSeconds(1);
  EXPECT_FLOAT_EQ(grunt.HP(), 30);
  // Health is held both by the enemy and by its entity, and the two must agree after burning.
  EXPECT_FLOAT_EQ(host->HealthOf(grunt)->Value, 30);
}

TEST_F(EnemySystemsTest, HealthLostOnTheEntityKillsAtTheNextTick) {
  Enemy_Grunt& grunt = Spawn({0, 0, 30});
  Step();
  // Half a point is still above zero, yet it doesn't keep the grunt alive: the next tick sets its
  // health to 0 and takes it off the match's list.
  host->HealthOf(grunt)->Value = 0.5f;
  Step();
  EXPECT_EQ(grunt.EnemyState.Get(), State::DEAD);
  EXPECT_FLOAT_EQ(grunt.HP(), 0);
  EXPECT_TRUE(match().enemies.empty());
}

TEST_F(EnemySystemsTest, APassiveGruntWandersAboutFiveUnitsEveryFiveSeconds) {
  // Far enough that the passive grunt takes no interest; the missing target at the end confirms
  // it.
  hostPlayer().GetTransform().SetPosition({0, 0, 200});
  Enemy_Grunt& grunt = Spawn({0, 0, 0}, [](Enemy_Grunt& g) {
    g.EnemyBehavior = Behavior::PASSIVE;
    g.EquippedWeapon = TestWeapon();
  });
  std::vector<Vector3> destinations;
  std::vector<double> times;
  for (int frame = 0; frame < 11 * 60; ++frame) {
    Step();
    const Vector3 destination = grunt._navMeshDestination.Get();
    // Stores a destination when it differs from the last one. The empty check comes first because
    // back() needs an element.
    if (destinations.empty() || !(destinations.back() == destination)) {
      destinations.push_back(destination);
      times.push_back(host->runtime.Clock().Time());
    }
  }
  // The first at once (a fresh grunt searches at its first tick), then every 5 s.
  ASSERT_EQ(destinations.size(), 3u);
  // The watch covers 11 s, so searches fall at about 0, 5 and 10 s, which makes three
  // destinations.
  EXPECT_NEAR(times[1] - times[0], 5, kTolerance);
  EXPECT_NEAR(times[2] - times[1], 5, kTolerance);
  for (size_t i = 0; i < destinations.size(); ++i)
    EXPECT_NEAR(std::hypot(destinations[i].x, destinations[i].z), 5, 0.05);
  EXPECT_EQ(grunt.EnemyState.Get(), State::WALKING);
  EXPECT_FALSE(grunt.Target.Get());
}

TEST_F(EnemySystemsTest, AnAggressiveGruntFindsAPlayerAnywhereAndReselectsEveryThreeSeconds) {
  hostPlayer().GetTransform().SetPosition({0, 0, 500});
  Enemy_Grunt& grunt = Spawn({0, 0, 0}, [](Enemy_Grunt& g) { g.EnemyBehavior = Behavior::AGRESSIVE; });
  Step();
  EXPECT_EQ(grunt.Target.Get().Get(), &hostPlayer().Owner());
  // The grunt walks to the player's own position, however far away it is.
  EXPECT_EQ(grunt._navMeshDestination.Get(), (Vector3{0, 0, 500}));
  EXPECT_EQ(grunt.EnemyState.Get(), State::WALKING);
  // Joins after the target was chosen, and much nearer (20 against 500 units), so the next
  // selection must switch to it.
  PlayerController& near = AddPlayer({0, 0, 20});
  StepSeconds(2.5);
  EXPECT_EQ(grunt.Target.Get().Get(), &hostPlayer().Owner()) << "a walking grunt keeps its target a while";
  // Brings the total to just over 3.1 s, past the three-second reselection that 2.5 s had not
  // reached.
  StepSeconds(0.6);
  EXPECT_EQ(grunt.Target.Get().Get(), &near.Owner());
}

TEST_F(EnemySystemsTest, CeaseFireHoldsEveryEnemyAndItsTimers) {
  hostPlayer().GetTransform().SetPosition({0, 0, 3});
  SceneObject* object = nullptr;
  Enemy_Grunt& grunt = Spawn({0, 0, 0}, [&](Enemy_Grunt& g) {
    g.EnemyBehavior = Behavior::AGRESSIVE;
    g.EquippedWeapon = TestWeapon(10, 2, 0.5f, 1);
    // Added before the spawn, so the agent is already there when the enemy starts.
    g.Owner().AddComponent<engine::PathAgent>();
    object = &g.Owner();
  });
  Step();
  grunt.isOnFire = true;
  grunt.burnDamage = 5;
  SetCeaseFire(true);
  engine::PathAgent& agent = *object->GetComponent<engine::PathAgent>();
  // Set to true by hand, so that finding it false a frame later proves the system stops the agent
  // during cease fire.
  agent.SetCanMove(true);
  Step();
  EXPECT_FALSE(agent.CanMove()) << "held";
  // Longer than the 0.2 s delay of a state change, so the snapshot below is taken once the state
  // has settled.
  StepSeconds(0.3);  // a change already under way still lands
  const float timeSinceTarget = grunt._timeSinceTarget;
  const State state = grunt.EnemyState.Get();
  StepSeconds(3);
  EXPECT_EQ(grunt.EnemyState.Get(), state);
  EXPECT_FLOAT_EQ(grunt._timeSinceTarget, timeSinceTarget);
  // Burning for these 3 s at 5 per second would have cost 15 points.
  EXPECT_FLOAT_EQ(grunt.HP(), 100) << "burning pauses";
  EXPECT_TRUE(host->Bullets().empty());
  SetCeaseFire(false);
  ASSERT_TRUE(StepUntil([&] { return !host->Bullets().empty(); }, 180)) << "the fight goes on";
}

}  // namespace
}  // namespace tamo::enemytest
