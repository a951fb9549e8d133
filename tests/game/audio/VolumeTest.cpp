/*
 * Tests how volume fractions and mutes reach the mixer as decibels and the preferences as stored
 * values. Starting a controller reads the preferences and sets the mixer, and the static setters
 * change both afterwards. Those setters act on the current device, so the tests call them inside
 * device.Do. A mute is kept apart from the volume it hides, which is why unmuting can restore it,
 * while Mute and UnMute pause and resume the audio backend instead.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <optional>

#include "AudioTestSupport.h"
#include "engine/prefs/PreferencesStore.h"
#include "game/audio/MenuSoundsController.h"

namespace tamo::audiotest {
namespace {

using Audio::AudioControllerBase;
using Audio::MenuSoundsController;

// Passed to Make as the setup of a controller. The persistence and start tests rely on it to give
// each of the three volumes a mixer group.
void ShippedGroups(MenuSoundsController& c) {
  c.sfxMixerGroup = "Sfx";
  c.musicMixerGroup = "Music";
  c.menuMixerGroup = "Menu";
}

// An absent parameter becomes NAN, which equals and is near no number, so a value that was never
// set fails the checks instead of passing as 0 dB.
float Parameter(SoundDevice& device, const char* name) {
  return engine::AudioSystem::Of(device.runtime).Mixer().GetFloat(name).value_or(NAN);
}

TEST(AudioVolumeTest, FractionsBecomeTwentyTimesTheirNaturalLogarithmInDecibels) {
  struct Case {
    float fraction;
    float decibels;
  };
  // The fraction is held between 0.001 and 1 before the conversion: 20 * ln(0.5) is -13.8629,
  // while 0 and -3 both give 20 * ln(0.001) = -138.155, and 7 gives 0. The lower bound keeps the
  // logarithm of zero out.
  const Case cases[] = {{1, 0},         {0.5f, -13.8629f}, {0.001f, -138.155f},
                        {0, -138.155f}, {-3, -138.155f},   {7, 0}};
  for (const Case& c : cases)
    EXPECT_NEAR(AudioControllerBase::ToDecibels(c.fraction), c.decibels, 1e-3) << c.fraction;
}

TEST(AudioVolumeTest, AStartingControllerAppliesTheStoredVolumesAndMutes) {
  struct Case {
    const char* what;
    // An empty optional leaves the key out of the preferences, so the controller has to fall back
    // to full volume.
    std::optional<float> music, sfx, menu;
    const char* allowMusic;  // null: absent
    const char* allowSounds;
    float musicDb, sfxDb, menuDb;
  };
  // A mute sets -80 dB whatever volume is stored, and the one for sounds covers both effects and
  // menu. Zero volume without a mute is a different case, at -138.155 dB. Lower case "true" counts
  // as allowed too.
  const Case cases[] = {
      {"nothing stored: full volume", {}, {}, {}, nullptr, nullptr, 0, 0, 0},
      {"half music", 0.5f, {}, {}, nullptr, nullptr, -13.863f, 0, 0},
      {"no music", 0.f, {}, {}, "True", nullptr, -138.155f, 0, 0},
      {"music not allowed", 0.5f, {}, {}, "False", nullptr, -80, 0, 0},
      {"sounds not allowed", {}, 0.5f, 0.25f, nullptr, "False", 0, -80, -80},
      {"sounds allowed", {}, 0.5f, 0.25f, "True", "true", 0, -13.863f, -27.726f},
  };
  for (const Case& c : cases) {
    SoundDevice device;
    engine::PreferencesStore& prefs = device.runtime.Prefs();
    if (c.music) prefs.SetFloat("MusicVolume", *c.music);
    if (c.sfx) prefs.SetFloat("SfxVolume", *c.sfx);
    if (c.menu) prefs.SetFloat("MenuVolume", *c.menu);
    if (c.allowMusic) prefs.SetString("AllowMusic", c.allowMusic);
    if (c.allowSounds) prefs.SetString("AllowSounds", c.allowSounds);
    device.Make<MenuSoundsController>(ShippedGroups);
    EXPECT_NEAR(Parameter(device, "MusicVolume"), c.musicDb, 1e-3) << c.what;
    EXPECT_NEAR(Parameter(device, "SfxVolume"), c.sfxDb, 1e-3) << c.what;
    EXPECT_NEAR(Parameter(device, "MenuVolume"), c.menuDb, 1e-3) << c.what;
    // The start stores every value again, the mutes as "True" or "False".
    EXPECT_EQ(prefs.GetFloat("MusicVolume", -1), c.music.value_or(1)) << c.what;
    EXPECT_EQ(prefs.GetString("AllowSounds"),
              std::string(c.allowSounds && std::string(c.allowSounds) == "False" ? "False" : "True"));
  }
}

TEST(AudioVolumeTest, VolumesAndMutesPersistAcrossRuns) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // preferences.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tamo-audio-volumes-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  const std::filesystem::path file = folder / "preferences.json";
  {
    // The first device is gone at the end of this block, so the second one can learn the values
    // only from the file.
    SoundDevice device(Config(1, file));
    device.Make<MenuSoundsController>(ShippedGroups);
    device.Do([] {
      AudioControllerBase::SetSfxVolume(0.25f);
      AudioControllerBase::SetMenuVolume(0.5f);
      AudioControllerBase::AllowMusic(false);
    });
    EXPECT_NEAR(Parameter(device, "SfxVolume"), -27.726f, 1e-3);
    EXPECT_EQ(Parameter(device, "MusicVolume"), -80);
  }
  {
    SoundDevice device(Config(2, file));
    device.Make<MenuSoundsController>(ShippedGroups);
    EXPECT_NEAR(Parameter(device, "SfxVolume"), -27.726f, 1e-3);
    EXPECT_NEAR(Parameter(device, "MenuVolume"), -13.863f, 1e-3);
    EXPECT_EQ(Parameter(device, "MusicVolume"), -80);
    // Allowing the music again brings back its stored volume.
    device.Do([] { AudioControllerBase::AllowMusic(true); });
    // The music volume was never changed, so allowing it again returns to full volume, 0 dB.
    EXPECT_EQ(Parameter(device, "MusicVolume"), 0);
  }
  std::filesystem::remove_all(folder);
}

TEST(AudioVolumeTest, WithoutMixerGroupsTheValuesAreStillStored) {
  SoundDevice device;
  // An empty mixer name leaves the controller without groups; setting a volume must then still
  // reach the preferences, though the mixer has no such parameter.
  device.Make<MenuSoundsController>([](MenuSoundsController& c) { c.mixer.clear(); });
  device.Do([] {
    AudioControllerBase::SetMusicVolume(0.3f);
    AudioControllerBase::AllowSounds(false);
    EXPECT_EQ(AudioControllerBase::MusicMixerGroup(), nullptr);
  });
  EXPECT_EQ(device.runtime.Prefs().GetFloat("MusicVolume"), 0.3f);
  EXPECT_EQ(device.runtime.Prefs().GetString("AllowSounds"), "False");
  EXPECT_FALSE(engine::AudioSystem::Of(device.runtime).Mixer().GetFloat("MusicVolume"));
}

TEST(AudioVolumeTest, MuteHoldsEverySoundUntilUnMute) {
  SoundDevice device;
  device.Make<MenuSoundsController>();
  // The first Mute runs before a listener exists and must do nothing; the same call after
  // MakeListener pauses the backend.
  device.Do([] { AudioControllerBase::Mute(); });
  EXPECT_FALSE(device.backend.Paused());  // no listener: nothing to mute
  device.MakeListener({});
  device.Do([] { AudioControllerBase::Mute(); });
  EXPECT_TRUE(device.backend.Paused());
  device.Do([] { AudioControllerBase::UnMute(); });
  EXPECT_FALSE(device.backend.Paused());
}

}  // namespace
}  // namespace tamo::audiotest
