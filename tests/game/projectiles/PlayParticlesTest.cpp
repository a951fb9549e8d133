/*
 * Checks when a particle player loads, plays and ends its effect. Loading takes frames, so a Play
 * made before it is remembered and carried out on arrival. Once loaded, the instance is a child of
 * the player's object and stays inactive until something plays it. The tests count plays on the
 * particle systems themselves and time the end against the longest of them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/projectiles/EffectsTestSupport.h"

namespace tamo::effectstest {
namespace {

using engine::ParticleSystem;
using engine::SceneObject;

// Lists the root's systems first, then those of its direct children, so index 0 is the root's own.
// Deeper levels are not visited; Burst has just one child level.
std::vector<ParticleSystem*> SystemsOf(SceneObject& instance) {
  std::vector<ParticleSystem*> systems = instance.GetComponents<ParticleSystem>();
  for (engine::Transform* child : instance.GetTransform().Children())
    for (ParticleSystem* system : child->Owner().GetComponents<ParticleSystem>()) systems.push_back(system);
  return systems;
}

TEST_F(EffectsTest, APlayAskedForBeforeTheLoadPlaysOnceTheEffectHasLoaded) {
  PlayParticles* player = MakePlayer("templates/Burst");
  player->Play();
  // No frame has been stepped yet, so there is nothing to show.
  EXPECT_EQ(player->Instance(), nullptr);
  ASSERT_TRUE(Load(*player)) << "never loaded";
  SceneObject* instance = player->Instance();
  ASSERT_NE(instance, nullptr);
  EXPECT_TRUE(instance->ActiveSelf());
  EXPECT_EQ(instance->Parent(), &player->Owner());
  EXPECT_NEAR(instance->GetTransform().LocalPosition().x, 0, 1e-6);
  // Every system of the instance, the inactive child's too, played once.
  const std::vector<ParticleSystem*> systems = SystemsOf(*instance);
  ASSERT_EQ(systems.size(), 2u);
  for (ParticleSystem* system : systems) EXPECT_EQ(system->PlayCount(), 1u);
  EXPECT_TRUE(systems[0]->IsPlaying());
  // The longest system decides: the larger of 0.5 at the root and 0.8 in the child.
  EXPECT_FLOAT_EQ(player->MaxDuration(), 0.8f);
}

TEST_F(EffectsTest, AnEffectNobodyAskedForWaitsInactiveAndShowOnEnablePlaysItAtOnce) {
  PlayParticles* quiet = MakePlayer("templates/Burst");
  PlayParticles* eager = MakePlayer("templates/Burst", /*showOnEnable=*/true);
  ASSERT_TRUE(Load(*quiet) && Load(*eager));
  EXPECT_FALSE(quiet->Instance()->ActiveSelf());
  // The load by itself must not start anything, not even once.
  for (ParticleSystem* system : SystemsOf(*quiet->Instance())) EXPECT_EQ(system->PlayCount(), 0u);
  EXPECT_TRUE(eager->Instance()->ActiveSelf());
  EXPECT_EQ(SystemsOf(*eager->Instance())[0]->PlayCount(), 1u);
  // Enabled again: played again.
  eager->Owner().SetActive(false);
  eager->Owner().SetActive(true);
  EXPECT_EQ(SystemsOf(*eager->Instance())[0]->PlayCount(), 2u);
}

TEST_F(EffectsTest, ShowOnDisablePlaysWhenTheObjectIsDisabled) {
  PlayParticles* player = MakePlayer("templates/Quick");
  // Can be set after the player has woken, because it matters only when the object is disabled.
  player->showOnDisable = true;
  ASSERT_TRUE(Load(*player));
  player->Owner().SetActive(false);
  EXPECT_EQ(SystemsOf(*player->Instance())[0]->PlayCount(), 1u);
}

TEST_F(EffectsTest, TheEndOfAPlayingCallsBackOnceDeactivatesOrDestroysAsAsked) {
  // One row for each way a playing can end, with what should be left of the instance afterwards.
  struct Case {
    const char* name;
    bool destroyAfterPlay;
    bool disableOnFinish;
    bool instanceStays;  // after the end
    bool activeAfter;
  };
  const Case cases[] = {
      {"kept, deactivated at the end", false, true, true, false},
      {"kept and left active", false, false, true, true},
      {"destroyed after one playing", true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlayParticles* player = MakePlayer("templates/Burst", false, c.destroyAfterPlay, c.disableOnFinish);
    ASSERT_TRUE(Load(*player));
    std::vector<SceneObject*> ended;
    std::vector<double> endedAt;
    // Taken after the load, so the measured time covers the playing alone.
    const double started = Now();
    player->Play([&](SceneObject* instance) {
      ended.push_back(instance);
      endedAt.push_back(Now());
    });
    // A Ref turns false when its object is destroyed, which makes the check after the end valid in
    // the destroying case too.
    engine::Ref<SceneObject> instance = player->Instance();
    // By now the root's 0.5 seconds are over but the child's 0.8 are not, so an end reported here
    // would mean the longest system was ignored.
    StepSeconds(0.7);
    EXPECT_TRUE(ended.empty());
    EXPECT_TRUE(instance && instance->ActiveSelf());
    StepSeconds(0.5);
    ASSERT_EQ(ended.size(), 1u);
    // The end is noticed on a frame, hence a margin of two frames, about 0.033 seconds.
    EXPECT_NEAR(endedAt[0] - started, 0.8, 2 * kFrame);
    EXPECT_EQ(static_cast<bool>(instance), c.instanceStays);
    if (instance) {
      EXPECT_EQ(instance->ActiveSelf(), c.activeAfter);
    }
    // The callback was used up: a later end of a plain play calls nothing.
    player->Play();
    StepSeconds(1);
    EXPECT_EQ(ended.size(), 1u);
  }
}

TEST_F(EffectsTest, AnEffectThatFailsToLoadIsReportedAndNeverPlays) {
  // The first address exists but holds a record, the second has no file; both must end in the same
  // report.
  for (const char* address : {"records/Tuning", "templates/Missing"}) {
    SCOPED_TRACE(address);
    // Reports are counted for each address on its own.
    capture.Clear();
    PlayParticles* player = MakePlayer(address);
    player->Play();
    StepFrames(30);
    EXPECT_FALSE(player->IsLoaded());
    EXPECT_EQ(player->Instance(), nullptr);
    EXPECT_EQ(capture.Count(std::string("PlayParticles: the template of '") + address +
                            "' has the wrong type or the asset was not loaded"),
              1u);
  }
}

}  // namespace
}  // namespace tamo::effectstest
