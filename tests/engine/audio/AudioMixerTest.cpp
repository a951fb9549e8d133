/*
 * Configures a mixer from JSON and checks how a group's decibel parameter becomes a linear gain,
 * and that a bad layout is refused as a whole.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/audio/AudioMixer.h"

namespace tamo::engine {
namespace {

TEST(AudioMixerTest, GroupsAreHeardThroughTheirDecibelParameter) {
  AudioMixer mixer;
  std::string error;
  ASSERT_TRUE(
      mixer.Configure(nlohmann::json::parse(R"({"groups": [{"name": "Sfx", "volumeParameter": "SfxVolume"},
                                                        {"name": "Music", "volumeParameter": "MusicVolume"}]})"),
                      "audio/mixer.json", error))
      << error;
  AudioMixerGroup* sfx = mixer.FindGroup("Sfx");
  ASSERT_TRUE(sfx);
  EXPECT_EQ(sfx->audioMixer, &mixer);
  EXPECT_FLOAT_EQ(mixer.Gain(sfx), 1);
  EXPECT_TRUE(mixer.SetFloat("SfxVolume", -20));
  // Decibels become a linear factor: 10^(-20 / 20) = 0.1.
  EXPECT_FLOAT_EQ(mixer.Gain(sfx), 0.1f);
  EXPECT_FLOAT_EQ(mixer.Gain(mixer.FindGroup("Music")), 1);  // each group its own parameter
  EXPECT_FALSE(mixer.SetFloat("NoSuchVolume", -3));
  EXPECT_FALSE(mixer.SetFloat("SfxVolume", std::numeric_limits<float>::quiet_NaN()));
  // The refused NaN must leave the earlier value in place.
  EXPECT_EQ(mixer.GetFloat("SfxVolume"), -20.f);
  // No group means unchanged loudness, not silence.
  EXPECT_FLOAT_EQ(mixer.Gain(nullptr), 1);
}

TEST(AudioMixerTest, ABadLayoutIsRefusedWithFileAndPathAndChangesNothing) {
  struct Case {
    const char* layout;
    const char* path;
  };
  // In the third layout the first group is valid and the second is not, so the empty group list
  // checked below shows that nothing is kept from a layout that fails part way.
  const Case cases[] = {
      {R"({})", "/groups"},
      {R"({"groups": 3})", "/groups"},
      {R"({"groups": [{"name": "Sfx", "volumeParameter": "SfxVolume"}, {"name": "Music"}]})", "/groups/1"},
      {R"({"groups": [{"name": "", "volumeParameter": "SfxVolume"}]})", "/groups/0"},
  };
  for (const Case& c : cases) {
    AudioMixer mixer;
    std::string error;
    EXPECT_FALSE(mixer.Configure(nlohmann::json::parse(c.layout), "audio/mixer.json", error)) << c.layout;
    // The message carries the file name and then the JSON path of the faulty part.
    EXPECT_NE(error.find(std::string("audio/mixer.json: ") + c.path), std::string::npos) << error;
    EXPECT_TRUE(mixer.Groups().empty()) << c.layout;
  }
}

}  // namespace
}  // namespace tamo::engine
