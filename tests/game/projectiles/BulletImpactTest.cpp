/*
 * Checks how an impact picks its effect, leaves the pool to be shown, and returns to it.
 * ShowImpact moves an impact from the pool's freeList to its usedList and starts the effect for
 * the hit's kind; the impact comes back as frames are stepped past the effect's end. The fixture's
 * tests therefore make a small pool first, show impacts, then step time and look at both lists.
 * The last test runs the same path on the LocalEffects template from the game's content, in a
 * runtime of its own.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/content/ContentLoader.h"
#include "engine/math/Quaternion.h"
#include "tests/game/projectiles/EffectsTestSupport.h"
#include "tests/game/support/GameDevices.h"

namespace tamo::effectstest {
namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using ImpactType = BulletImpact::ImpactType;

TEST_F(EffectsTest, AnImpactPicksItsEffectByKindAndEachEnemyEffectAsOftenAsTheOthers) {
  BulletImpactPool* pool = MakeImpactPool(1, false);
  BulletImpact* impact = pool->Get();
  ASSERT_NE(impact, nullptr);
  ASSERT_EQ(impact->_enemyImpact.size(), 3u);
  EXPECT_EQ(impact->GetParticleType(ImpactType::HARD_SURFACE), impact->_hardSurface.Get());
  EXPECT_NE(impact->GetParticleType(ImpactType::HARD_SURFACE), nullptr);
  // A kind that matches no effect gives null, not a fallback effect.
  EXPECT_EQ(impact->GetParticleType(static_cast<ImpactType>(7)), nullptr);
  std::map<PlayParticles*, int> picked;
  constexpr int kDraws = 3000;
  for (int i = 0; i < kDraws; ++i) ++picked[impact->GetParticleType(ImpactType::ENEMY)];
  // A null pick would be counted under its own key, so three keys that all match the loop below
  // mean no draw came back empty.
  ASSERT_EQ(picked.size(), 3u);
  for (const auto& ref : impact->_enemyImpact) {
    // An even pick gives about 1000 draws each with a standard deviation near 26, so the open
    // range 880 to 1120 leaves more than four deviations for chance but still catches a skewed
    // pick.
    EXPECT_GT(picked[ref.Get()], kDraws / 3 - 120);
    EXPECT_LT(picked[ref.Get()], kDraws / 3 + 120);
  }
  // With no enemy effects to draw from, the pick must give null and not index into the empty list.
  impact->_enemyImpact.clear();
  EXPECT_EQ(impact->GetParticleType(ImpactType::ENEMY), nullptr);
}

TEST_F(EffectsTest, AShownImpactPlaysWhereTheBulletHitAndGoesBackWhenItsEffectEnds) {
  BulletImpactPool* pool = MakeImpactPool(2, false);
  ASSERT_EQ(pool->freeList.size(), 2u);
  const Quaternion facing = Quaternion::Euler(0, 45, 0);
  BulletImpact::ShowImpact(runtime, {4, 1, -3}, facing, ImpactType::HARD_SURFACE);
  ASSERT_EQ(pool->usedList.size(), 1u);
  BulletImpact* impact = pool->usedList.front().Get();
  SceneObject& object = impact->Owner();
  EXPECT_TRUE(object.ActiveSelf());
  EXPECT_NEAR(object.GetTransform().Position().x, 4, 1e-5);
  EXPECT_NEAR(object.GetTransform().Position().z, -3, 1e-5);
  EXPECT_LT(Quaternion::Angle(object.GetTransform().Rotation(), facing), 0.01f);
  // The hard-surface effect (0.2 s) loads, plays, and the impact goes back at its end.
  StepSeconds(0.1);
  PlayParticles* effect = impact->_hardSurface.Get();
  ASSERT_NE(effect->Instance(), nullptr);
  EXPECT_TRUE(effect->Instance()->ActiveSelf());
  // That makes 0.4 s since the hit, enough for the load and the 0.2 s effect.
  StepSeconds(0.3);
  EXPECT_FALSE(object.ActiveSelf());
  EXPECT_TRUE(pool->usedList.empty());
  EXPECT_EQ(pool->freeList.size(), 2u);
  // The return also undoes the placement: the impact hangs under the pool again, with its local
  // position reset from the hit's x of 4.
  EXPECT_EQ(object.Parent(), &pool->Owner());
  EXPECT_NEAR(object.GetTransform().LocalPosition().x, 0, 1e-6);
  // Used again, it plays again from its kept instance.
  BulletImpact::ShowImpact(runtime, {}, Quaternion::Identity(), ImpactType::HARD_SURFACE);
  StepSeconds(0.1);
  EXPECT_TRUE(effect->Instance()->ActiveSelf());
}

TEST_F(EffectsTest, NoImpactShowsWithoutAPoolOrAFreeImpact) {
  BulletImpact::ShowImpact(runtime, {}, Quaternion::Identity(), ImpactType::ENEMY);  // no pool: nothing
  BulletImpactPool* pool = MakeImpactPool(1, false);
  BulletImpact::ShowImpact(runtime, {}, Quaternion::Identity(), ImpactType::ENEMY);
  // The first call took the only impact, so this one is dropped without growing the pool or
  // logging an error.
  BulletImpact::ShowImpact(runtime, {}, Quaternion::Identity(), ImpactType::ENEMY);
  EXPECT_EQ(pool->usedList.size(), 1u);
  EXPECT_TRUE(pool->freeList.empty());
  EXPECT_EQ(capture.Count(engine::LogType::Error), 0u);
}

TEST_F(EffectsTest, AnImpactWithNothingToPlayGoesStraightBack) {
  BulletImpactPool* pool = MakeImpactPool(1, false);
  BulletImpact::ShowImpact(runtime, {}, Quaternion::Identity(), static_cast<ImpactType>(3));
  // No frame has been stepped: the impact returns within the ShowImpact call, since no effect's
  // end would ever bring it back.
  EXPECT_TRUE(pool->usedList.empty());
  ASSERT_EQ(pool->freeList.size(), 1u);
  EXPECT_FALSE(pool->freeList.front()->Owner().ActiveSelf());
  // So the kinds that do play still find it.
  BulletImpact::ShowImpact(runtime, {}, Quaternion::Identity(), ImpactType::HARD_SURFACE);
  EXPECT_EQ(pool->usedList.size(), 1u);
}

TEST(ShippedEffects, TheLocalEffectsBuildAndAnEnemyHitPlaysAndReturns) {
  engine::Runtime runtime(gametest::DeviceConfig(3, gametest::GameContentRoot()));
  // The capture starts before the template is built, so the error count at the end covers the
  // build too.
  engine::LogCapture capture(runtime.Log());
  engine::Runtime::Scope scope(runtime);
  InstallGame(runtime);
  runtime.Scenes().CreateScene("Boot");
  ASSERT_NE(runtime.Content().Instantiate("templates/effects/LocalEffects"), nullptr)
      << runtime.Content().LastError();
  BulletImpactPool* pool = BulletImpactPool::Instance(runtime);
  ASSERT_NE(pool, nullptr);
  EXPECT_EQ(pool->freeList.size(), static_cast<size_t>(pool->size));
  EXPECT_FALSE(pool->isExpandable);
  BulletImpact::ShowImpact(runtime, {1, 0, 1}, Quaternion::Identity(), ImpactType::ENEMY);
  ASSERT_EQ(pool->usedList.size(), 1u);
  BulletImpact& impact = *pool->usedList.front();
  runtime.StepFrames(6, kFrame);
  // One of the three enemy effects plays, the hard-surface one does not.
  int playing = 0;
  for (const auto& effect : impact._enemyImpact) {
    ASSERT_TRUE(effect->IsLoaded());
    // All three effects are loaded by now, so only the instance's active state tells which one was
    // picked.
    playing += effect->Instance()->ActiveSelf() ? 1 : 0;
  }
  EXPECT_EQ(playing, 1);
  EXPECT_FALSE(impact._hardSurface->Instance()->ActiveSelf());
  runtime.StepFrames(84, kFrame);
  EXPECT_TRUE(pool->usedList.empty());
  EXPECT_EQ(capture.Count(engine::LogType::Error), 0u);
  // The capture is declared after the runtime and so destroyed before it; the writer is cleared
  // while both still exist.
  runtime.Log().SetWriter({});
}

}  // namespace
}  // namespace tamo::effectstest
