/*
 * Plays the shipped sound content through the real controllers and loads deliberately broken
 * fixture content, checking both the clips played and the errors logged. The first two tests use a
 * default SoundDevice and end by requiring a log free of errors. The last two point the device at
 * the fixture folder and expect each bad clip or record to be named in the log once. Together they
 * set the line between a damaged clip, which costs a set that clip, and a bad record, which makes
 * the whole load fail.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "AudioTestSupport.h"
#include "game/audio/MusicController.h"
#include "game/audio/SoundSetRecords.h"
#include "game/player/WeaponRecords.h"

namespace tamo::audiotest {
namespace {

using Audio::GameSoundsController;
using Audio::SoundsetCategory;

std::string FixtureRoot() { return std::string(TAMO_SOURCE_DIR) + "/tests/game/audio/fixtures"; }

// Every set the game's code asks for is authored, and plays one of its own clips.
TEST(ShippedSoundsTest, EverySetTheGameAsksForPlaysFromTheShippedContent) {
  struct Case {
    SoundsetCategory category;
    std::string set;
  };
  // These names are written out by hand, so a set that the game starts to ask for needs a new row
  // here. Enemy and weapon attack sets are added below from the code and records that name them.
  std::vector<Case> cases = {
      {SoundsetCategory::PLAYER_VOICES, "player_damage"},
      {SoundsetCategory::PLAYER_VOICES, "player_death"},
      {SoundsetCategory::IMPACTS, "collide_enemy"},
      {SoundsetCategory::IMPACTS, "bullet_hit_enemy"},
      {SoundsetCategory::IMPACTS, "bullet_hit_object"},
      {SoundsetCategory::IMPACTS, "bullet_hit_player"},
      {SoundsetCategory::EXPLOSIONS, "explosion_enemy"},
      {SoundsetCategory::EXPLOSIONS, "explosion_enemy_exploder_boss"},
      {SoundsetCategory::ENEMY_VOICES, "enemy_exploder_boss_death"},
      {SoundsetCategory::EXPLOSIONS, "explosion_barrier"},
      {SoundsetCategory::FOOTSTEPS, "footstep"},
  };
  // Five enemy types, each ranged and not, add ten attack cases.
  for (int type = 1; type <= 5; ++type)
    for (bool ranged : {true, false})
      cases.push_back({SoundsetCategory::ATTACK,
                       GameSoundsController::GetEnemyAttackSound(static_cast<EnemyType>(type), ranged)});
  SoundDevice device;
  for (const auto& weapon : WeaponRecords::All(device.runtime))
    cases.push_back({SoundsetCategory::ATTACK, weapon->ShootSoundSet()});

  GameSoundsController* game = device.MakeShippedGame();
  ASSERT_TRUE(game);
  device.MakeListener({});
  for (const Case& c : cases) {
    // Counting before each call makes a silent set (no new play) and a doubled sound (two new
    // plays) both fail. The assertion also keeps Last() from being compared when it would still
    // hold the previous case's clip.
    const std::size_t before = device.Plays();
    device.Do([&] { GameSoundsController::PlaySfxSound(c.category, c.set, {1, 0, 1}, -1); });
    ASSERT_EQ(device.Plays(), before + 1) << c.set;
    const Audio::SoundSet* set = game->GetSoundSet(c.category, c.set);
    ASSERT_TRUE(set) << c.set;
    // A set may hold several clips, so whichever of them was played is accepted.
    bool own = false;
    for (const auto& clip : set->audioClips()) own = own || clip->name == device.Last().clip;
    EXPECT_TRUE(own) << c.set << " played " << device.Last().clip;
  }
  EXPECT_EQ(device.log.Count(engine::LogType::Error), 0u);
}

TEST(ShippedSoundsTest, TheMenuSoundsAndTheMusicLoad) {
  SoundDevice device;
  device.Do([&] {
    // A failed assertion in this lambda leaves the lambda, not the test, so the checks after it
    // still run.
    ASSERT_TRUE(device.runtime.Content().Instantiate("audio/templates/MenuSounds"));
    ASSERT_TRUE(device.runtime.Content().Instantiate("audio/templates/MusicPlayer"));
  });
  device.Step();
  // Nothing asked for the music: the single play after one step comes from the instantiated
  // templates themselves.
  ASSERT_EQ(device.Plays(), 1u);
  EXPECT_EQ(device.Last().clip, "audio/clips/music_loop.wav");
  EXPECT_TRUE(device.Last().settings.loop);
  device.Step(40);
  device.Do([] { Audio::MenuSoundsController::PlayMenuSound(SoundsetCategory::UI_SOUNDS, "click", -1); });
  EXPECT_EQ(device.Last().clip, "audio/clips/ui_click.wav");
  EXPECT_EQ(device.log.Count(engine::LogType::Error), 0u);
}

TEST(ShippedSoundsTest, AMissingOrDamagedClipIsNamedAndLeftOutOfItsSet) {
  SoundDevice device(Config(1, {}, FixtureRoot()));
  Audio::SoundSetLists lists;
  // The load still succeeds with two unusable clips, and the set remains with its one good clip.
  EXPECT_TRUE(Audio::SoundSetLists::Load(device.runtime, "audio/sets", lists));
  ASSERT_EQ(lists._impactSounds.size(), 1u);
  ASSERT_EQ(lists._impactSounds[0].audioClips().size(), 1u);
  EXPECT_EQ(lists._impactSounds[0].audioClips()[0]->name, "audio/clips/click.wav");
  EXPECT_EQ(device.log.Count("audio/clips/missing.wav"), 1u);
  EXPECT_EQ(device.log.Count("audio/clips/damaged.wav"), 1u);
}

TEST(ShippedSoundsTest, ABadSoundSetRecordIsNamedWithItsPathAndLoadsNothing) {
  // The second field is text that the log must contain once: the path to the faulty field within
  // the records, here the volume of the first impact set, or the address that was not found.
  struct Case {
    const char* address;
    const char* named;
  };
  const Case cases[] = {
      {"audio/bad_sets", "/_impactSounds/0/_volume"},
      {"audio/no_such_sets", "audio/no_such_sets"},
  };
  for (const Case& c : cases) {
    // A fresh device for each case keeps the log counts apart.
    SoundDevice device(Config(1, {}, FixtureRoot()));
    Audio::SoundSetLists lists;
    EXPECT_FALSE(Audio::SoundSetLists::Load(device.runtime, c.address, lists));
    EXPECT_TRUE(lists._impactSounds.empty());
    EXPECT_EQ(device.log.Count(c.named), 1u) << c.address;
  }
}

}  // namespace
}  // namespace tamo::audiotest
