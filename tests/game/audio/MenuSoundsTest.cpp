/*
 * Checks menu sounds, which keep silent just after a scene starts and then play in turn on a small
 * pool of their own. The tests step frames to get past the quiet start, ask for sets by name and
 * read the recorded plays. Unlike game sounds, a new menu sound may cut off an old one, and the
 * random choice of clip must repeat for the same runtime seed.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "game/audio/MenuSoundsController.h"

namespace tamo::audiotest {
namespace {

using Audio::MenuSoundsController;
using Audio::SoundsetCategory;

void PlayMenu(SoundDevice& device, SoundsetCategory category, const std::string& set) {
  device.Do([&] { MenuSoundsController::PlayMenuSound(category, set, -1); });
}

TEST(MenuSoundsTest, NoMenuSoundPlaysInTheFirstHalfSecondOfAScene) {
  struct Case {
    int framesAfterCreation;  // 18 frames: 0.3 s
    bool plays;
  };
  // The half second ends at frame 30, so 29 frames are still silent and 31 already sound. Frame 30
  // itself is left out, as it falls right on the limit.
  const Case cases[] = {{18, false}, {29, false}, {31, true}, {36, true}};
  for (const Case& c : cases) {
    SoundDevice device;
    device.Make<MenuSoundsController>(
        [](MenuSoundsController& m) { m._uiSounds = {MakeSet("click", {MakeClip("click", 0.05)})}; });
    device.Step(c.framesAfterCreation - 1);  // Make stepped once already
    PlayMenu(device, SoundsetCategory::UI_SOUNDS, "click");
    EXPECT_EQ(device.Plays(), c.plays ? 1u : 0u) << c.framesAfterCreation;
  }
}

TEST(MenuSoundsTest, AMenuOnlyControllerAnswersEveryCategoryWithItsMenuSoundsRoundRobin) {
  SoundDevice device;
  auto* menu = device.Make<MenuSoundsController>([](MenuSoundsController& m) {
    m.menuMixerGroup = "Menu";
    m._menuAudioSourceTemplate = "audio/templates/MenuAudioSource";
    // The second set exists but has no clips; it lets the test tell an empty set from a missing
    // one.
    m._uiSounds = {MakeSet("click", {MakeClip("click", 5)}, 0.5f), MakeSet("empty", {})};
  });
  device.MakeListener({3, 4, 5});
  device.Step(40);
  for (int category = 0; category < 8; ++category)
    PlayMenu(device, static_cast<SoundsetCategory>(category), "click");
  // Neither request plays or takes a turn, so the play index stays at 8 after the eight
  // categories.
  PlayMenu(device, SoundsetCategory::UI_SOUNDS, "empty");
  PlayMenu(device, SoundsetCategory::UI_SOUNDS, "missing");
  ASSERT_EQ(device.Plays(), 8u);
  EXPECT_EQ(menu->_menuPlayIndex, 8);
  EXPECT_FLOAT_EQ(device.Last().settings.gain, 0.8f * 0.5f);  // the template's volume × the set's
  EXPECT_FALSE(device.Last().settings.spatial);
  // Menu sounds take their source over even while it plays, and are not counted.
  for (int i = 0; i < 12; ++i) PlayMenu(device, SoundsetCategory::UI_SOUNDS, "click");
  // Eight plays and twelve more make 20, on a pool of ten sources. Each source was used twice, and
  // just the ten later sounds are still running.
  EXPECT_EQ(device.Plays(), 20u);
  EXPECT_EQ(device.backend.PlayingCount(), 10u);
  EXPECT_TRUE(Audio::AudioControllerState::Of(device.runtime)._SoundsBeingPlayed.empty());
  // A menu controller plays no game sounds.
  device.Do([] { Audio::GameSoundsController::PlaySfxSound(SoundsetCategory::UI_SOUNDS, "click", {}, -1); });
  EXPECT_EQ(device.Plays(), 20u);
}

TEST(MenuSoundsTest, TheRandomClipFollowsTheDevicesSeed) {
  // Returns the clips drawn on a fresh device with the given seed, as one string. The clip names
  // are single letters, so its length is also the number of plays.
  auto draws = [](std::uint64_t seed) {
    SoundDevice device(Config(seed));
    device.Make<MenuSoundsController>([](MenuSoundsController& m) {
      m._uiSounds = {MakeSet("click", {MakeClip("a", 0.01), MakeClip("b", 0.01), MakeClip("c", 0.01)})};
    });
    device.Step(40);
    std::string clips;
    for (int i = 0; i < 30; ++i) {
      PlayMenu(device, SoundsetCategory::UI_SOUNDS, "click");
      // A frame is about 0.017 seconds, longer than the 0.01 second clips, so each sound ends
      // before the next one.
      device.Step();
    }
    for (const auto& played : device.backend.Plays()) clips += played.clip;
    return clips;
  };
  const std::string first = draws(7);
  EXPECT_EQ(first.size(), 30u);
  EXPECT_EQ(draws(7), first);
  EXPECT_NE(draws(8), first);
  for (char clip : {'a', 'b', 'c'}) EXPECT_NE(first.find(clip), std::string::npos) << clip;
}

}  // namespace
}  // namespace tamo::audiotest
