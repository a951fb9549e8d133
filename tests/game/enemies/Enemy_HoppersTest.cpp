/*
 * Steps a host frame by frame to check the two enemies that move in hops, the fire hydrant and the
 * cardboard box: the order and length of their states, when bullets hurt them, what ends a hop and
 * how the box's visual child turns. Hydrant and Box spawn them with short, known pauses, and SetUp
 * parks the player far off at z = -30 so that only tests that want it near move it. Tests that
 * loop over cases reuse the same places, so each pass destroys what it spawned and steps once
 * before the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/PathAgent.h"
#include "engine/scene/Transform.h"
#include "game/projectiles/BulletSpawn.h"
#include "tests/game/enemies/EnemyKindsSupport.h"

namespace tamo::enemytest {
namespace {

class HoppersTest : public ::testing::Test, public EnemyKindsSession {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Start()) << Logs();
    hostPlayer().GetTransform().SetPosition({0, 0, -30});
  }

  Enemy_Firehydrant& Hydrant(Vector3 at, float timeBetweenJumps = 1) {
    return SpawnKind<Enemy_Firehydrant>(kHydrantTemplate, at, [&](Enemy_Firehydrant& h) {
      h.TimeBetweenJumps = timeBetweenJumps;
      h.EquippedWeapon = TestWeapon(12, 1, 0.5f, 0.2f);
      h.EquippedWeapon->BulletsPerShot = 3;
      h.EquippedWeapon->BulletSpread = 30;
      h.EquippedWeapon->LifeTime = 3;
      h.Weapons = {h.EquippedWeapon};
    });
  }
  Enemy_Cardboardbox& Box(Vector3 at, Behavior behavior = Behavior::ROAMING) {
    return SpawnKind<Enemy_Cardboardbox>(kBoxTemplate, at, [&](Enemy_Cardboardbox& b) {
      b.TimeBetweenJumps = 1;
      b.EnemyBehavior = behavior;
    });
  }

  // A player's bullet from `from` toward `to`, as the shooting sends it.
  void PlayerShot(Vector3 from, Vector3 to) {
    host->Do([&] {
      // The rotation looks along to - from, so the two points must differ.
      SpawnBullet(host->runtime, engine::AssetRef{"templates/PlayerBullet"}, from,
                  engine::Quaternion::LookRotation(to - from), "Player", [](Bullet& bullet) {
                    bullet.damage = 10;
                    // Speed 20 for 1 s reaches 20 units. The shots in these tests start 4 units
                    // away and arrive after 0.2 s, well inside the 0.5 s that the tests wait.
                    bullet.speed = 20;
                    bullet.lifeTime = 1;
                  });
    });
  }
  // Adds the layer 11 bullets alive now to a set of object ids and returns its size. Bullets
  // already gone stay counted and living ones are not counted twice, but one that comes and goes
  // between two calls is missed, so call it every frame.
  size_t FiredSoFar() {
    for (Bullet* bullet : host->Bullets())
      if (bullet->Owner().Layer() == 11) _fired.insert(bullet->Owner().Id().Packed());
    return _fired.size();
  }

 private:
  std::set<std::uint64_t> _fired;
};

// Without a navmesh an agent never arrives, so every hop runs to its longest.
TEST_F(HoppersTest, AFireHydrantRestsHopsAimsFiresOneVolleyAndRestsAgain) {
  Enemy_Firehydrant& hydrant = Hydrant({0, 0, 0});
  // This list and bulletsAt get an entry only on a change, while states already holds the starting
  // state: entry i here belongs to states[i + 1].
  std::vector<bool> damageable;
  std::vector<Entered> states{{hydrant.EnemyState.Get(), 0}};
  std::vector<size_t> bulletsAt;
  for (int frame = 0; frame < 7 * 60; ++frame) {
    Step();
    // Taken before the continue, so that bullets are also collected in frames without a state
    // change.
    const size_t fired = FiredSoFar();
    if (hydrant.EnemyState.Get() == states.back().state) continue;
    states.push_back({hydrant.EnemyState.Get(), host->runtime.Clock().Time()});
    damageable.push_back(hydrant.AllowDamage);
    bulletsAt.push_back(fired);
  }
  const std::vector<State> expected{State::IDLE, State::WALKING, State::AIMING, State::ATTACKING,
                                    State::IDLE, State::WALKING, State::AIMING};
  // At least as many, since the 7 s may leave time for further states after the ones compared.
  ASSERT_GE(states.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(states[i].state, expected[i]) << i;
  // Its hop timer starts full: the first hop comes at once.
  EXPECT_NEAR(states[1].at, gametest::kFrameStep, kFrames);
  EXPECT_FALSE(damageable[0]) << "hopping, bullets pass";
  EXPECT_NEAR(states[2].at - states[1].at, Enemy_Firehydrant::kLongestHop, kFrames);
  EXPECT_TRUE(damageable[1]) << "landed";
  EXPECT_NEAR(states[3].at - states[2].at, 0.5, kFrames) << "the weapon's aim time";
  // Entry 3 belongs to states[4], the second IDLE, so this is the number of bullets fired up to
  // the end of the attack.
  EXPECT_EQ(bulletsAt[3], 3u) << "one volley of three, then rest 0.2 s later";
  EXPECT_NEAR(states[4].at - states[3].at, 0.2, kFrames);
  EXPECT_NEAR(states[5].at - states[4].at, 1, kFrames) << "TimeBetweenJumps";
}

TEST_F(HoppersTest, AHydrantInMidHopIsNotHurtByPlayerBulletsButIsOnceLanded) {
  // The pause of 5 s keeps the hydrant on the ground after its landing: the second shot is over
  // 0.5 s into AIMING, long before another hop could make it immune again.
  Enemy_Firehydrant& hydrant = Hydrant({0, 0, 0}, 5);
  ASSERT_TRUE(StepUntil([&] { return hydrant.EnemyState.Get() == State::WALKING; }, 10));
  PlayerShot({-4, 0, 0}, {0, 0, 0});
  StepSeconds(0.5);
  EXPECT_FLOAT_EQ(host->HealthOf(hydrant)->Value, hydrant.MaxHP);
  ASSERT_TRUE(StepUntil([&] { return hydrant.EnemyState.Get() == State::AIMING; }, 150));
  PlayerShot({-4, 0, 0}, {0, 0, 0});
  StepSeconds(0.5);
  EXPECT_FLOAT_EQ(host->HealthOf(hydrant)->Value, hydrant.MaxHP - 10);
  // The enemy's own HP and the entity's Health are both read, because damage has to show in both.
  EXPECT_FLOAT_EQ(hydrant.HP(), hydrant.MaxHP - 10);
}

TEST_F(HoppersTest, ACardboardBoxPausesThenHopsAndNeverAttacks) {
  struct Case {
    Behavior behavior;
    State hop;
  };
  for (const Case& c : {Case{Behavior::ROAMING, State::WALKING}, Case{Behavior::AGRESSIVE, State::RUNNING}}) {
    Enemy_Cardboardbox& box = Box({0, 0, 0}, c.behavior);
    // A target and a player right beside it change nothing: it has no attack.
    hostPlayer().GetTransform().SetPosition({1.5f, 0, 0});
    host->Do([&] { box.SetTarget(&hostPlayer().Owner()); });
    const std::vector<Entered> states = WatchStates(box, 6);
    std::set<State> seen;
    for (const Entered& e : states) seen.insert(e.state);
    // Comparing the whole set proves that ATTACKING, or the other behavior's kind of hop, did not
    // occur even once.
    EXPECT_EQ(seen, (std::set<State>{State::IDLE, State::AIMING, c.hop})) << static_cast<int>(c.behavior);
    ASSERT_GE(states.size(), 6u);
    EXPECT_EQ(states[1].state, State::AIMING);
    // From index 2 on, hops stand at even places and pauses at odd ones: IDLE, AIMING, hop,
    // AIMING, hop. The bound skips a last hop that the end of the watch cut off, since its length
    // is unknown.
    for (size_t i = 2; i + 1 < states.size(); i += 2) {
      EXPECT_EQ(states[i].state, c.hop) << i;
      EXPECT_NEAR(states[i + 1].at - states[i].at, Enemy_Cardboardbox::kLongestHop, kFrames) << "hop " << i;
      // The last pause may be cut off as well, so it is measured only if another hop follows it.
      if (i + 2 < states.size()) {
        EXPECT_NEAR(states[i + 2].at - states[i + 1].at, 1, kFrames) << "pause " << i;
      }
    }
    host->Do([&] { host->runtime.Destroy(&box.Owner()); });
    hostPlayer().GetTransform().SetPosition({0, 0, -30});
    Step();
  }
}

// A hop ends at walls and triggers; the object named "Ground" is no wall.
TEST_F(HoppersTest, WallsAndTriggersStopAHopTheGroundDoesNot) {
  struct Case {
    const char* name;
    bool trigger;
    bool stops;
  };
  const Case cases[] = {{"Wall North", false, true}, {"Trigger Zone", true, true}, {"Ground", false, false}};
  for (const Case& c : cases) {
    Enemy_Cardboardbox& box = Box({0, 0, 0});
    Enemy_Firehydrant& hydrant = Hydrant({20, 0, 0}, 1);
    SceneObject* boxWall = Obstacle(c.name, {0, 1, 2}, {4, 2, 0.4f}, c.trigger);
    SceneObject* hydrantWall = Obstacle(c.name, {20, 1, 2}, {4, 2, 0.4f}, c.trigger);
    // The two have different cycles, so this waits for a frame in which both are in mid-hop;
    // otherwise one of them would reach its obstacle while resting.
    ASSERT_TRUE(StepUntil(
        [&] { return box.EnemyState.Get() == State::WALKING && hydrant.EnemyState.Get() == State::WALKING; },
        120))
        << c.name;
    const engine::PathAgent& boxAgent = *box.Owner().GetComponent<engine::PathAgent>();
    const engine::PathAgent& hydrantAgent = *hydrant.Owner().GetComponent<engine::PathAgent>();
    // Each is pushed into its obstacle until both have stopped (or well past the wall).
    for (int frame = 1;
         frame <= 25 && (box.EnemyState.Get() == State::WALKING || hydrantAgent.MaxSpeed() > 0); ++frame) {
      // The position is set outright each frame, which overrides where the hop was heading. At 0.1
      // a frame, 25 frames lead to z = 2.5, past the obstacle centred at z = 2.
      box.GetTransform().SetPosition({0, 0, 0.1f * static_cast<float>(frame)});
      hydrant.GetTransform().SetPosition({20, 0, 0.1f * static_cast<float>(frame)});
      Step();
    }
    if (c.stops) {
      EXPECT_EQ(box.EnemyState.Get(), State::AIMING) << c.name << ": the box pauses";
      EXPECT_FLOAT_EQ(boxAgent.MaxSpeed(), 0) << c.name;
      EXPECT_LT(box._currentTimeBetweenJumps, 0.1f) << c.name << ": its pause starts over";
      // Its state does not show the stop, which is why the loop above watches the hydrant's speed
      // but the box's state.
      EXPECT_EQ(hydrant.EnemyState.Get(), State::WALKING)
          << c.name << ": the hydrant's hop runs out in place";
      EXPECT_FLOAT_EQ(hydrantAgent.MaxSpeed(), 0) << c.name;
      const std::vector<Entered> states = WatchStates(box, 1.2);
      ASSERT_GE(states.size(), 2u) << c.name;
      EXPECT_EQ(states[1].state, State::WALKING) << c.name;
      // Times count from the start of the watch, which may come some frames after the box stopped,
      // so the tolerance is doubled.
      EXPECT_NEAR(states[1].at, 1, 2 * kFrames) << c.name << ": the next hop after TimeBetweenJumps";
    } else {
      EXPECT_EQ(box.EnemyState.Get(), State::WALKING) << c.name;
      // An agent still at WalkSpeed shows that the hop goes on, beyond the state merely not having
      // changed.
      EXPECT_FLOAT_EQ(boxAgent.MaxSpeed(), box.WalkSpeed) << c.name;
      EXPECT_FLOAT_EQ(hydrantAgent.MaxSpeed(), hydrant.WalkSpeed) << c.name;
    }
    host->Do([&] {
      for (SceneObject* object : {&box.Owner(), &hydrant.Owner(), boxWall, hydrantWall})
        host->runtime.Destroy(object);
    });
    Step();
  }
}

// Its lastPos is where its visual child stood a frame ago, and the child turns toward its
// own movement at 10 radians a second: whether its system ticks it or holds it.
TEST_F(HoppersTest, TheBoxRecordsItsVisualChildAndTurnsItTowardItsMovement) {
  for (const bool held : {false, true}) {
    SetCeaseFire(held);
    Enemy_Cardboardbox& box = Box({0, 0, 0});
    Step();
    SceneObject& child = *box.enemyCharacter.Get();
    EXPECT_EQ(box.lastPos, child.GetTransform().Position()) << held;
    // Identity faces +z, so the angle measured below starts from zero.
    child.GetTransform().SetRotation(engine::Quaternion::Identity());
    // It goes east: the child, facing north, turns a sixth of a radian a frame.
    box.GetTransform().SetPosition({0.5f, 0, 0});
    Step();
    EXPECT_EQ(box.lastPos, child.GetTransform().Position()) << held;
    // With x first and z second, atan2 gives the turn away from +z toward +x: 0 is north, a
    // quarter turn is east.
    const float turned = std::atan2(child.GetTransform().Forward().x, child.GetTransform().Forward().z);
    // 10 radians a second over 1/60 s is about 0.167.
    EXPECT_NEAR(turned, 10 * gametest::kFrameStep, 1e-3) << held;
    // A quarter turn is 1.571 radians, or 9.4 steps of 0.167. With the frame above these are 13
    // frames, enough to finish it. The box has to keep moving in each of them, because the child
    // turns toward movement; the positions go on from 0.5 to 1.0, 1.5 and so on.
    for (int frame = 0; frame < 12; ++frame) {
      box.GetTransform().SetPosition({0.5f * static_cast<float>(frame + 2), 0, 0});
      Step();
    }
    EXPECT_NEAR(child.GetTransform().Forward().x, 1, 1e-3) << held << ": facing where it goes";
    host->Do([&] { host->runtime.Destroy(&box.Owner()); });
    Step();
  }
}

}  // namespace
}  // namespace tamo::enemytest
