/*
 * Checks the systems behind the swarm on a host: spawn points that release enemies on a timer, the
 * chase that picks and strikes the nearest player, and the death that ends in removal. Enemies
 * come either from a spawn point or straight from PlaceSwarmEnemy. Tests of the chase set the move
 * system's Interval, so that they know when a chase step falls, and then count frames. Health,
 * game speed and the match result are changed directly to bring about each situation.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/enemies/SwarmTestSupport.h"

namespace tamo::enemytest {
namespace {

class SwarmTest : public ::testing::Test, public SwarmSession {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Start()) << Logs();
    hostPlayer().GetTransform().SetPosition({0, 0, 40});
  }
  // A function declared here hides the base class's functions of the same name, so the using line
  // below is needed to keep the overload for swarm enemies.
  float HealthOf(PlayerController& player) { return player._Health.Get(); }
  using SwarmSession::HealthOf;
};

// Frames are 1/60 s and timers count whole frames: a release may come a frame or two late.
constexpr double kTolerance = 3 * kFrame;

TEST_F(SwarmTest, APointReleasesEverySpawnTimeUntilFullAndAgainOnceOneIsGone) {
  Hybrid_EnemySpawnPoint& point = SpawnPoint({20, 0, 0}, 2, 3);
  std::vector<double> releases;
  size_t seen = 0;
  // Steps the given number of frames and notes the time whenever the swarm has grown. The frame
  // number is passed by reference, so a later call carries on the same clock.
  const auto watch = [&](int frames, int& frame) {
    for (int i = 0; i < frames; ++i, ++frame) {
      Step();
      if (Swarm().size() > seen) releases.push_back(frame * kFrame);
      seen = Swarm().size();
    }
  };
  int frame = 1;
  // 9 s would be time for four releases, at 2, 4, 6 and 8 s; the limit of 3 holds back the last.
  watch(9 * 60, frame);
  ASSERT_EQ(releases.size(), 3u) << Logs();
  // Each release starts the next interval from zero.
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(releases[i] - (i ? releases[i - 1] : 0), 2.0, kTolerance);
  EXPECT_EQ(point.EnemyCount, 3);
  for (Hybrid_DestroyMe* enemy : Swarm()) {
    EXPECT_EQ(enemy->spawnPoint.Get(), &point);
    EXPECT_EQ(enemy->GetTransform().Position(), (Vector3{20, 0, 0}));
    const Health* health = HealthOf(*enemy);
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(health->Value, 100);
    EXPECT_EQ(health->Max, 100);
    EXPECT_EQ(host->runtime.Ecs().Get<Hybrid_EnemyData>(enemy->Entity())->MoveSpeed, 2);
  }
  EXPECT_TRUE(match().enemies.empty()) << "swarm enemies never hold a room open";

  // Its timer ran on while the point was full: the next one comes as soon as a place is free.
  const engine::Ref<SceneObject> removed(&Swarm().front()->Owner());
  host->Do([&] { Swarm().front()->KillMeNow(); });
  int freed = frame;
  // KillMeNow need not remove the object at once, so this counts the frames until it is gone.
  while (removed.IsAlive()) {
    Step();
    freed = ++frame;
  }
  releases.clear();
  // Has to drop to the smaller swarm; left at 3, the refill from 2 to 3 would not count as growth.
  seen = Swarm().size();
  // Three frames are far less than the 2 s interval, so a release in them proves that the timer
  // was already full.
  watch(3, frame);
  ASSERT_EQ(releases.size(), 1u);
  EXPECT_LE(releases[0], freed * kFrame + kTolerance);
  EXPECT_EQ(point.EnemyCount, 3);
}

TEST_F(SwarmTest, APausedGameReleasesNoneAndAnEndedMatchStillReleases) {
  Hybrid_EnemySpawnPoint& point = SpawnPoint({20, 0, 0}, 1, 5);
  SetGameSpeed(0);
  StepSeconds(3);
  EXPECT_EQ(point.EnemyCount, 0);
  SetGameSpeed(1);
  host->Do([&] { match().matchResult = MatchManager::MatchResult::ROOMVICTORY; });
  StepSeconds(1.1);
  // Exactly 1 also shows that the pause was not saved up: a timer that had run through it would
  // release at once and again a second later, making 2.
  EXPECT_EQ(point.EnemyCount, 1);
}

TEST_F(SwarmTest, ABadTemplateReleasesNothingAndSaysWhy) {
  Hybrid_EnemySpawnPoint& point = SpawnPoint({20, 0, 0}, 1, 5);
  point.Enemy = engine::AssetRef{"templates/Enemy_Grunt"};
  StepSeconds(1.2);
  EXPECT_EQ(point.EnemyCount, 0);
  EXPECT_TRUE(Swarm().empty());
  EXPECT_EQ(host->log.Count("Swarm enemy template 'templates/Enemy_Grunt' needs a Hybrid_DestroyMe and an "
                            "EntityLink; spawn point 'SpawnPoint' releases nothing"),
            1u)
      << Logs();
}

struct StrikeCase {
  float hostDistance, otherDistance;
  float hostAfter, otherAfter;
};

// Reach ends somewhere between 2 and 3: at 2 a player loses 10, at 3 nobody does. Only the nearer
// one is struck.
TEST_F(SwarmTest, TheNearestPlayerWithinReachIsStruckAtAChaseStep) {
  const StrikeCase cases[] = {
      {2, 4, 90, 100},
      {4, 2, 100, 90},
      {3, 4, 100, 100},
  };
  PlayerController& other = AddPlayer({0, 0, 60});
  for (const StrikeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.hostDistance << " and " << c.otherDistance);
    host->Do([&] {
      // Restored for each case, so that the expected health does not depend on earlier strikes.
      hostPlayer()._Health = 100.f;
      other._Health = 100.f;
      hostPlayer().GetTransform().SetPosition({c.hostDistance, 0, 0});
      other.GetTransform().SetPosition({0, 0, -c.otherDistance});
    });
    Hybrid_DestroyMe& enemy = PlaceSwarmEnemy({0, 0, 0});
    // Set again for each new enemy. The 30 frames that follow are 0.5 s, too short for a second
    // chase step, so a player can lose 10 only once.
    host->runtime.Ecs().Systems().Find<Hybrid_EnemyMoveSystem>()->Interval = 1;
    Step(30);  // one chase step
    EXPECT_FLOAT_EQ(HealthOf(hostPlayer()), c.hostAfter);
    EXPECT_FLOAT_EQ(HealthOf(other), c.otherAfter);
    const bool hostNearer = c.hostDistance < c.otherDistance;
    // TargetP is a place in the match's list of players: 0 is the host's, 1 the one added above.
    EXPECT_EQ(enemy.TargetP, hostNearer ? 0 : 1);
    const Vector3 nearer = hostNearer ? Vector3{c.hostDistance, 0, 0} : Vector3{0, 0, -c.otherDistance};
    EXPECT_EQ(enemy.NavMeshTarget.Get(), nearer);
    host->Do([&] { enemy.KillMeNow(); });
    Step();
  }
}

TEST_F(SwarmTest, AtHalfGameSpeedTheyWalkAtHalfSpeedAndReAimEveryTwoSeconds) {
  SetGameSpeed(0.5f);
  Hybrid_DestroyMe& enemy = PlaceSwarmEnemy({0, 0, 0});
  host->runtime.Ecs().Systems().Find<Hybrid_EnemyMoveSystem>()->Interval = 1;
  Step();
  EXPECT_FLOAT_EQ(enemy.NavMeshSpeed.Get(), 1);
  ASSERT_NE(enemy.myAgent.Get(), nullptr);
  EXPECT_FLOAT_EQ(enemy.myAgent->Speed(), 1);
  EXPECT_EQ(enemy.NavMeshTarget.Get(), (Vector3{0, 0, 40}));

  hostPlayer().GetTransform().SetPosition({0, 0, 30});
  // With the step above about 1.82 s have passed, short of the two seconds; the next 0.3 s make it
  // 2.12 s. One second of game time takes two at half speed.
  StepSeconds(1.8);
  EXPECT_EQ(enemy.NavMeshTarget.Get(), (Vector3{0, 0, 40})) << "no re-aim before two seconds";
  StepSeconds(0.3);
  EXPECT_EQ(enemy.NavMeshTarget.Get(), (Vector3{0, 0, 30}));

  SetGameSpeed(1);
  Step();
  // The speed follows within a frame, without waiting for the next chase step.
  EXPECT_FLOAT_EQ(enemy.NavMeshSpeed.Get(), 2);
}

TEST_F(SwarmTest, ARunOutOfHealthStopsWalkingAtOnceAndDiesThroughDeadData) {
  Hybrid_EnemySpawnPoint& point = SpawnPoint({0, 0, 0}, 0.5f, 1);
  ASSERT_TRUE(StepUntil([&] { return point.EnemyCount == 1; })) << Logs();
  Hybrid_DestroyMe& enemy = *Swarm().front();
  point.SpawnTime = 100;  // no other one meanwhile
  Step();
  ASSERT_TRUE(enemy.myAgent->Enabled());

  // Zero health alone stops the agent; the death itself starts only when DeadData is added further
  // down.
  HealthOf(enemy)->Value = 0;  // not yet marked dead
  Step();
  EXPECT_FALSE(enemy.myAgent->Enabled()) << "the agent stops before the death is played";
  EXPECT_FALSE(enemy.IsDead.Get());

  host->runtime.Ecs().Add<DeadData>(enemy.Entity());
  const engine::Ref<SceneObject> object(&enemy.Owner());
  Step();
  EXPECT_TRUE(enemy.IsDead.Get());
  EXPECT_FALSE(host->runtime.Ecs().Has<DeadData>(enemy.Entity())) << "played once";
  // With the step above this is about 0.92 s after the death began, and the next 0.2 s make it
  // 1.12 s: the body stays for one second and holds its place at the point until then.
  StepSeconds(0.9);
  EXPECT_TRUE(object.IsAlive());
  EXPECT_EQ(point.EnemyCount, 1);
  StepSeconds(0.2);
  EXPECT_FALSE(object.IsAlive());
  EXPECT_EQ(point.EnemyCount, 0) << "its point counts it off";
}

TEST_F(SwarmTest, TheDyingNeitherTurnNorStrike) {
  hostPlayer().GetTransform().SetPosition({1, 0, 0});
  Hybrid_DestroyMe& enemy = PlaceSwarmEnemy({0, 0, 0});
  HealthOf(enemy)->Value = 0;  // killed, its death not played yet
  host->runtime.Ecs().Systems().Find<Hybrid_EnemyMoveSystem>()->Interval = 1;
  Step(30);
  // Still -1, so it never chose a target, although the player stands within reach and the same
  // wait gives a living enemy its strike.
  EXPECT_EQ(enemy.TargetP, -1);
  EXPECT_FLOAT_EQ(HealthOf(hostPlayer()), 100);
}

TEST_F(SwarmTest, AnEndedMatchFreezesChasingAndStriking) {
  hostPlayer().GetTransform().SetPosition({1, 0, 0});
  // Set before the enemy is placed, so it has no chase step from a running match behind it.
  host->Do([&] { match().matchResult = MatchManager::MatchResult::ROOMVICTORY; });
  Hybrid_DestroyMe& enemy = PlaceSwarmEnemy({0, 0, 0});
  // Long enough for two chase steps at one a second, had the match still been running.
  StepSeconds(2.5);
  EXPECT_EQ(enemy.TargetP, -1);
  EXPECT_FLOAT_EQ(enemy.NavMeshSpeed.Get(), 0);
  EXPECT_FLOAT_EQ(HealthOf(hostPlayer()), 100);
}

TEST_F(SwarmTest, TheShippedSpawnPointReleasesTheShippedSwarmEnemy) {
  Hybrid_EnemySpawnPoint* point = nullptr;
  host->Do([&] {
    SceneObject* object =
        host->runtime.Content().Instantiate("templates/SwarmSpawnPoint", nullptr, Vector3{20, 0, 0});
    // Inside the lambda a failed ASSERT leaves only the lambda, so the pointer is checked again
    // outside to stop the test itself.
    ASSERT_NE(object, nullptr) << Logs();
    point = object->GetComponent<Hybrid_EnemySpawnPoint>();
  });
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->Enemy.address, "templates/Enemy_Swarm");
  // Only the sign is checked, so the shipped values can be tuned; zero would mean no interval, or
  // no enemies at all.
  EXPECT_GT(point->SpawnTime, 0);
  EXPECT_GT(point->MaxEnemies, 0);
  ASSERT_TRUE(StepUntil([&] { return point->EnemyCount == 1; })) << Logs();
  Hybrid_DestroyMe& enemy = *Swarm().front();
  SceneObject& object = enemy.Owner();
  EXPECT_EQ(object.Tag(), "Enemy");
  EXPECT_EQ(object.Layer(), 9);
  EXPECT_NE(object.GetComponent<engine::SphereCollider>(), nullptr);
  EXPECT_NE(enemy.myAgent.Get(), nullptr);
  EXPECT_NE(enemy._myAnimator.Get(), nullptr);
  EXPECT_EQ(enemy.TargetP, -1);
  EXPECT_FALSE(enemy.IsDead.Get());
}

}  // namespace
}  // namespace tamo::enemytest
