/*
 * Checks the game's sound controller from the request for a named set down to the voice that the
 * back end records. A request names a category and a set; the tests follow how it finds its list,
 * is dropped for distance, a busy source or too many copies of a clip, and is otherwise placed
 * relative to the listener and played on a pooled source. Most tests build a controller in code
 * with just the sets they need, while some instantiate the shipped template to check its authored
 * values. Running sounds are tracked in state kept per runtime, so tests use fresh devices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "AudioTestSupport.h"
#include "game/audio/SoundPort.h"

namespace tamo::audiotest {
namespace {

using Audio::GameSoundsController;
using Audio::SoundsetCategory;

// A game controller with plain pool sources (maximum distance 30) and the sets given.
GameSoundsController* MakeGame(SoundDevice& device, std::function<void(GameSoundsController&)> sets) {
  // The caller's function runs last, still before the controller wakes, so it can also replace
  // fields that decide how the pools are made. Make steps one frame, so the pools exist on return.
  return device.Make<GameSoundsController>([&](GameSoundsController& c) {
    c.sfxMixerGroup = "Sfx";
    sets(c);
  });
}

// A dropped request gives no result to the caller; tests see it by comparing the device's play
// count before and after.
void PlayAt(SoundDevice& device, SoundsetCategory category, const std::string& set, engine::Vector3 at) {
  device.Do([&] { GameSoundsController::PlaySfxSound(category, set, at, -1); });
}

TEST(GameSoundsTest, PoolsAreMadeUpFrontAndTakeTheBattleSourcesDefaults) {
  SoundDevice device;
  GameSoundsController* game = device.MakeShippedGame();
  ASSERT_TRUE(game);
  EXPECT_EQ(game->_audioSources.size(), 50u);
  EXPECT_EQ(game->_abilityAudioSources.size(), 10u);
  EXPECT_EQ(game->_footstepAudioSources.size(), 5u);
  EXPECT_EQ(game->_menuAudioSources.size(), 10u);
  // These values aren't set by the test: they come with the source template, and differ from the
  // maximum of 30 that plain pool sources have.
  EXPECT_EQ(game->_defaultSfxMaxDistanceFloat, 40);
  EXPECT_EQ(game->_defaultSfxMinDistanceFloat, 4);
  EXPECT_FLOAT_EQ(game->_defaultSfxVolumeFloat, 0.9f);
  EXPECT_EQ(game->_defaultSfxRollOffMode, engine::AudioRolloffMode::Linear);
  EXPECT_EQ(device.log.Count(engine::LogType::Error), 0u);
}

TEST(GameSoundsTest, ASoundBeyondTheMaximumDistanceIsDroppedWithoutTakingASource) {
  SoundDevice device;
  GameSoundsController* game = device.MakeShippedGame();
  device.MakeListener({0, 10, 0});
  const float max = game->_defaultSfxMaxDistanceFloat;
  // With the shipped maximum of 40 this sound is 41 away and is dropped. The play at exactly 40
  // further down still sounds, so the limit itself is in range.
  PlayAt(device, SoundsetCategory::IMPACTS, "bullet_hit_enemy", {0, 10, max + 1});
  EXPECT_EQ(device.Plays(), 0u);
  // The index stays where it was, so a distant sound doesn't use up a turn in the pool.
  EXPECT_EQ(game->_sfxPlayIndex, 0);
  // A distance computed from NaN compares false with every number, so a plain check for "greater
  // than the maximum" would let this one through.
  PlayAt(device, SoundsetCategory::IMPACTS, "bullet_hit_enemy", {std::nanf(""), 10, 0});
  EXPECT_EQ(device.Plays(), 0u);
  PlayAt(device, SoundsetCategory::IMPACTS, "bullet_hit_enemy", {0, 10, max});
  EXPECT_EQ(device.Plays(), 1u);
  EXPECT_EQ(game->_sfxPlayIndex, 1);
}

TEST(GameSoundsTest, TheFiftyFirstOverlappingSoundFindsItsSourceBusyAndIsDropped) {
  SoundDevice device;
  std::vector<Audio::Clip> clips;
  // Ten different clips are needed because a single clip may sound only ten times at once; one
  // clip alone would stop at 10 plays, long before the pool of 50 is full.
  for (int i = 0; i < 10; ++i) clips.push_back(MakeClip("long" + std::to_string(i), 5));
  GameSoundsController* game =
      MakeGame(device, [&](GameSoundsController& c) { c._explosionSounds = {MakeSet("boom", clips)}; });
  device.MakeListener({});
  // No frame is stepped between the plays, so all the sounds overlap and no source comes free
  // during the loop.
  for (int i = 0; i < 60; ++i) PlayAt(device, SoundsetCategory::EXPLOSIONS, "boom", {1, 0, 1});
  EXPECT_EQ(device.Plays(), 50u);
  std::set<engine::VoiceId> voices;
  for (const auto& played : device.backend.Plays()) voices.insert(played.voice);
  // Fifty plays on fifty distinct voices show that no battle source was taken over while it was
  // still sounding.
  EXPECT_EQ(voices.size(), 50u);
  EXPECT_EQ(device.backend.PlayingCount(), 50u);  // never more sources sounding than the pool holds
  EXPECT_EQ(game->_sfxPlayIndex, 0);              // wrapped round, then held at the busy source
}

TEST(GameSoundsTest, AClipPlayingTenTimesPlaysAgainOnlyAfterTheSweepSeesOneEnd) {
  SoundDevice device;
  MakeGame(device,
           [](GameSoundsController& c) { c._impactSounds = {MakeSet("thud", {MakeClip("thud", 1)})}; });
  device.MakeListener({});
  PlayAt(device, SoundsetCategory::IMPACTS, "thud", {});
  // Thirty frames are half a second, half the length of the clip.
  device.Step(30);  // the first one ends half a second before the others
  for (int i = 0; i < 9; ++i) PlayAt(device, SoundsetCategory::IMPACTS, "thud", {});
  ASSERT_EQ(device.Plays(), 10u);
  PlayAt(device, SoundsetCategory::IMPACTS, "thud", {});
  EXPECT_EQ(device.Plays(), 10u);
  // The first sound is now 61 frames old, about 1.02 seconds, and past its length of one second.
  // The other nine are only 31 frames old and keep their places.
  device.Step(31);  // the first has ended and the frame's sweep has counted it off
  PlayAt(device, SoundsetCategory::IMPACTS, "thud", {});
  EXPECT_EQ(device.Plays(), 11u);
  // One ended sound frees one place, which the play before this has just taken.
  PlayAt(device, SoundsetCategory::IMPACTS, "thud", {});
  EXPECT_EQ(device.Plays(), 11u);
}

TEST(GameSoundsTest, EachCategoryPlaysFromItsListOnItsPool) {
  struct Case {
    SoundsetCategory category;
    // Tells which play index must move; the three pools count separately.
    const char* pool;
  };
  const Case cases[] = {
      {SoundsetCategory::ATTACK, "battle"},        {SoundsetCategory::UI_SOUNDS, "battle"},
      {SoundsetCategory::PLAYER_VOICES, "battle"}, {SoundsetCategory::ENEMY_VOICES, "battle"},
      {SoundsetCategory::FOOTSTEPS, "footstep"},   {SoundsetCategory::EXPLOSIONS, "battle"},
      {SoundsetCategory::IMPACTS, "battle"},       {SoundsetCategory::ABILITY, "ability"},
  };
  for (const Case& c : cases) {
    SoundDevice device;
    // The category's number makes the name unique to the case, so the clip found proves which list
    // was searched.
    const std::string name = "set" + std::to_string(static_cast<int>(c.category));
    // The controller hands out a pointer to its own list for the category, so assigning through it
    // fills the list that the play will search.
    GameSoundsController* game = MakeGame(device, [&](GameSoundsController& g) {
      *g.GetSoundSetList(c.category) = {MakeSet(name, {MakeClip(name, 1)})};
    });
    device.MakeListener({});
    PlayAt(device, c.category, name, {});
    ASSERT_EQ(device.Plays(), 1u) << name;
    EXPECT_EQ(device.Last().clip, name);
    const int index = std::string(c.pool) == "battle"     ? game->_sfxPlayIndex
                      : std::string(c.pool) == "footstep" ? game->_footPlayIndex
                                                          : game->_abilityPlayIndex;
    EXPECT_EQ(index, 1) << name << " on the " << c.pool << " pool";
    // The same name under another category finds nothing.
    const auto other = static_cast<SoundsetCategory>((static_cast<int>(c.category) + 1) % 8);
    // The next category is tried, with the modulo turning 8 back into 0 so that the number stays
    // among the eight valid ones. Its list is empty in this controller.
    PlayAt(device, other, name, {});
    EXPECT_EQ(device.Plays(), 1u) << name;
  }
  SoundDevice device;
  GameSoundsController* game = MakeGame(device, [](GameSoundsController&) {});
  // Eight is one past the last category, and the lookup answers null instead of some other list.
  EXPECT_EQ(game->GetSoundSetList(static_cast<SoundsetCategory>(8)), nullptr);
}

TEST(GameSoundsTest, APlayedSoundTakesTheSetsVolumeAndThePoolsDistances) {
  SoundDevice device;
  GameSoundsController* game = device.MakeShippedGame();
  device.MakeListener({0, 0, 0});
  // Minus 20 decibels is a linear gain of 10^(-20/20) = 0.1, which is the last factor in the
  // expected gain below.
  engine::AudioSystem::Of(device.runtime).Mixer().SetFloat("SfxVolume", -20);
  PlayAt(device, SoundsetCategory::PLAYER_VOICES, "player_death", {});
  ASSERT_EQ(device.Plays(), 1u);
  const engine::VoiceSettings& played = device.Last().settings;
  EXPECT_FLOAT_EQ(played.gain, 0.9f * 1.f * 0.1f);  // the pool's volume × the set's × the mixer's
  EXPECT_EQ(played.maxDistance, game->_defaultSfxMaxDistanceFloat);
  EXPECT_EQ(played.rolloff, engine::AudioRolloffMode::Linear);
  EXPECT_FALSE(played.loop);
}

TEST(GameSoundsTest, SoundsArePlacedRelativeToTheListener) {
  struct Case {
    float stereo3D, distance3D;
    engine::Vector3 expected;
  };
  // The sound is requested at {5, 0, 3} from the listener. The x offset is scaled by stereo3D and
  // the z offset by distance3D, both in percent: at 50 and 0 this gives x = 2 + 5 × 0.5 = 4.5 and
  // z = -4 + 3 × 0 = -4. The height is 10 + 10 = 20 in all three cases.
  const engine::Vector3 listener{2, 10, -4};
  const Case cases[] = {
      {0, 100, {2, 20, -1}},  // the shipped setting: straight ahead, at twice the listener's height
      {100, 100, {7, 20, -1}},
      {50, 0, {4.5f, 20, -4}},
  };
  for (const Case& c : cases) {
    SoundDevice device;
    MakeGame(device, [&](GameSoundsController& g) {
      g._stereo3D = c.stereo3D;
      g._distance3D = c.distance3D;
      g._impactSounds = {MakeSet("hit", {MakeClip("hit", 1)})};
    });
    device.MakeListener(listener);
    PlayAt(device, SoundsetCategory::IMPACTS, "hit", listener + engine::Vector3{5, 0, 3});
    ASSERT_EQ(device.Plays(), 1u);
    const engine::Vector3 at = device.Last().settings.position;
    EXPECT_FLOAT_EQ(at.x, c.expected.x) << c.stereo3D;
    EXPECT_FLOAT_EQ(at.y, c.expected.y) << c.stereo3D;
    EXPECT_FLOAT_EQ(at.z, c.expected.z) << c.stereo3D;
  }
}

TEST(GameSoundsTest, WithoutAListenerTheSoundIsSkippedWithAnError) {
  SoundDevice device;
  MakeGame(device, [](GameSoundsController& c) { c._impactSounds = {MakeSet("hit", {MakeClip("hit", 1)})}; });
  PlayAt(device, SoundsetCategory::IMPACTS, "hit", {});
  device.Do([] { GameSoundsController::PlaySfxSoundAtListener(SoundsetCategory::IMPACTS, "hit", -1); });
  EXPECT_EQ(device.Plays(), 0u);
  // Both calls log this text, so it counts two; the longer text with the method and set name
  // belongs to the second call alone.
  EXPECT_EQ(device.log.Count("No AudioListener found"), 2u);
  EXPECT_EQ(device.log.Count("[PlaySfxSoundAtListener] No AudioListener found [SetName: hit]"), 1u);
  // An empty name, or no game controller at all, is silent without a word.
  device.log.Clear();
  PlayAt(device, SoundsetCategory::IMPACTS, "", {});
  EXPECT_TRUE(device.log.Entries().empty());
}

TEST(GameSoundsTest, AnEmptyPoolSaysNoSourceWasFound) {
  SoundDevice device;
  MakeGame(device, [](GameSoundsController& c) {
    // No source can be made from a template that doesn't exist, so the battle pool stays empty
    // while the sound set itself is fine.
    c._audioSourceTemplate = "audio/templates/NoSuchSource";
    c._impactSounds = {MakeSet("hit", {MakeClip("hit", 1)})};
  });
  device.MakeListener({});
  // Drops what was logged while the controller was made, so the count below belongs to the play.
  device.log.Clear();
  PlayAt(device, SoundsetCategory::IMPACTS, "hit", {});
  EXPECT_EQ(device.Plays(), 0u);
  EXPECT_EQ(device.log.Count("No audio source found"), 1u);
}

TEST(GameSoundsTest, TheEnemyAttackSetIsNamedByTypeAndRange) {
  struct Case {
    EnemyType type;
    bool ranged;
    const char* set;
  };
  // The exploder boss is the type tried both ways: ranged it gives a "_shoot" set, otherwise a
  // "_hit" set. The grunt, hydrant, box and exploder rows expect "_shoot" whichever value they
  // pass. Types without an attack sound give an empty name, which PlaySfxSound ignores silently.
  const Case cases[] = {
      {EnemyType::GRUNT, true, "enemy_grunt_shoot"},
      {EnemyType::FIREHYDRANT, false, "enemy_firehydrant_shoot"},
      {EnemyType::CARDBOARD_BOX, true, "enemy_cardboardbox_shoot"},
      {EnemyType::EXPLODER, false, "enemy_exploder_shoot"},
      {EnemyType::EXPLODER_BOSS, true, "enemy_exploder_boss_shoot"},
      {EnemyType::EXPLODER_BOSS, false, "enemy_exploder_boss_hit"},
      {EnemyType::STATIC, true, ""},
      {static_cast<EnemyType>(0), true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GameSoundsController::GetEnemyAttackSound(c.type, c.ranged), c.set) << static_cast<int>(c.type);
}

TEST(GameSoundsTest, AbilitySourcesAreReachedByIndexAndStopAllEndsEverySound) {
  SoundDevice device;
  MakeGame(device, [](GameSoundsController& c) {
    c._abilitySounds = {MakeSet("heal", {MakeClip("heal", 3)})};
    c._impactSounds = {MakeSet("hit", {MakeClip("hit", 3)})};
  });
  device.MakeListener({});
  PlayAt(device, SoundsetCategory::ABILITY, "heal", {});
  PlayAt(device, SoundsetCategory::IMPACTS, "hit", {});
  device.Do([&] {
    // The first ability sound took source 0. The pool holds ten, so 0 to 9 are valid and both 10
    // and -1 must give null.
    EXPECT_TRUE(GameSoundsController::GetAbilitySource(0)->isPlaying());
    EXPECT_EQ(GameSoundsController::GetAbilitySource(10), nullptr);
    EXPECT_EQ(GameSoundsController::GetAbilitySource(-1), nullptr);
    GameSoundsController::StopPlayingAbilitySound(99);  // nothing
    GameSoundsController::StopPlayingAbilitySound(0);
    EXPECT_FALSE(GameSoundsController::GetAbilitySource(0)->isPlaying());
    // Called through the menu controller, yet it also ends the impact sound, the one still playing
    // after the ability source was stopped.
    Audio::MenuSoundsController::StopAllSounds();
  });
  EXPECT_EQ(device.backend.PlayingCount(), 0u);
  // The tracking must be emptied together with the sources; counts left behind would use up a
  // clip's ten places although nothing sounds.
  const auto& state = Audio::AudioControllerState::Of(device.runtime);
  EXPECT_TRUE(state._PlayingSources.empty());
  EXPECT_TRUE(state._SoundsBeingPlayed.empty());
}

TEST(GameSoundsTest, TheNewestControllerWinsAndTheSoundPortPlaysThroughIt) {
  SoundDevice device;
  GameSoundsController* first = MakeGame(device, [](GameSoundsController&) {});
  // The reference turns false once its object is destroyed, whereas the raw pointer would dangle.
  engine::Ref<engine::SceneObject> firstObject(&first->Owner());
  GameSoundsController* second = MakeGame(
      device, [](GameSoundsController& c) { c._impactSounds = {MakeSet("hit", {MakeClip("hit", 1)})}; });
  // Lets the removal of the older controller complete before it is checked.
  device.Step();
  EXPECT_FALSE(firstObject);
  device.Do([&] { EXPECT_EQ(Audio::AudioControllerBase::_BaseInstance(), second); });
  device.MakeListener({});
  SoundPort& port = SoundPort::Of(device.runtime);
  EXPECT_TRUE(port.IsBound());
  // The port was obtained for this runtime, so its calls work without opening a scope, unlike the
  // static ones.
  port.PlaySfxSound(SoundsetCategory::IMPACTS, "hit", {1, 0, 0}, -1);
  port.PlaySfxSoundAtListener(SoundsetCategory::IMPACTS, "hit", -1);
  EXPECT_EQ(device.Plays(), 2u);
  // The port must not outlive the controller it plays through: destroying that one unbinds it by
  // the next frame.
  device.runtime.Destroy(&second->Owner());
  device.Step();
  EXPECT_FALSE(port.IsBound());
}

}  // namespace
}  // namespace tamo::audiotest
