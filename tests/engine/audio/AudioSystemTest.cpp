/*
 * Tests sources, listeners, clip loading and mixer levels together, using a backend that records
 * what it is asked to play. Settings flow from a source and its mixer group to the backend when a
 * sound starts, and again on runtime steps while it plays. Stepping the runtime also moves the
 * audio clock, so clip ends are reached in simulated frames and not in wall time.
 */
#include <gtest/gtest.h>

#include "AudioTestClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/core/Runtime.h"

namespace tamo::engine {
namespace {

using audiotest::MakeClip;

constexpr double kFrame = 1.0 / 60.0;

RuntimeConfig FixtureConfig() {
  RuntimeConfig config;
  config.contentRoot = std::string(TAMO_SOURCE_DIR) + "/tests/engine/audio/fixtures";
  return config;
}

// The order of the members matters: `log` and `backend` are both built from `runtime`. UseBackend
// takes ownership of the recording backend, and the reference kept here is for looking at it
// afterwards.
struct AudioDevice {
  Runtime runtime{FixtureConfig()};
  LogCapture log{runtime.Log()};
  RecordingAudioBackend& backend =
      AudioSystem::Of(runtime).UseBackend(std::make_unique<RecordingAudioBackend>());

  AudioSource* MakeSource(Vector3 at = {}) {
    SceneObject* object = runtime.CreateObject("Source");
    object->GetTransform().SetPosition(at);
    return object->AddComponent<AudioSource>();
  }
};

TEST(AudioSystemTest, ARuntimeLeftAtItsDefaultsNeverOpensADevice) {
  Runtime runtime;
  LogCapture log(runtime.Log());
  EXPECT_STREQ(AudioSystem::Of(runtime).Backend().Name(), "silent");
  EXPECT_TRUE(log.Entries().empty());
}

TEST(AudioSystemTest, MissingAndDamagedClipsAreNamedOnceAndGiveNothing) {
  AudioDevice device;
  AudioSystem& audio = AudioSystem::Of(device.runtime);
  ASSERT_TRUE(audio.LoadClip("audio/clips/click.wav"));
  EXPECT_EQ(audio.LoadClip("audio/clips/click.wav"),
            audio.LoadClip("audio/clips/click.wav"));  // decoded once
  for (const char* address : {"audio/clips/missing.wav", "audio/clips/damaged.wav", "../outside.wav"}) {
    device.log.Clear();
    EXPECT_FALSE(audio.LoadClip(address));
    // The second request for the same address must fail without another log entry, hence the count
    // of one below.
    EXPECT_FALSE(audio.LoadClip(address));
    ASSERT_EQ(device.log.Count(LogType::Error), 1u) << address;
    EXPECT_EQ(device.log.Count(address), 1u) << device.log.Entries()[0].text;
  }
}

TEST(AudioSystemTest, ASourcePlaysForItsClipsLengthThroughItsMixerGroupAndFollowsItsObject) {
  AudioDevice device;
  AudioSystem& audio = AudioSystem::Of(device.runtime);
  ASSERT_TRUE(audio.LoadMixer("audio/mixer"));
  audio.Mixer().SetFloat("SfxVolume", -20);
  AudioSource* source = device.MakeSource({1, 0, 2});
  source->volume = 0.5f;
  source->outputAudioMixerGroup = "Sfx";
  source->SetClip(MakeClip("half", 0.5));
  device.runtime.Step(kFrame);
  source->Play();
  ASSERT_EQ(device.backend.Plays().size(), 1u);
  const VoiceId voice = device.backend.Plays()[0].voice;
  // Volume 0.5 times the group's factor of 0.1 (-20 dB) gives 0.05.
  EXPECT_FLOAT_EQ(device.backend.Plays()[0].settings.gain, 0.05f);
  EXPECT_EQ(device.backend.Plays()[0].settings.position.z, 2);

  source->Owner().GetTransform().SetPosition({4, 0, 4});
  audio.Mixer().SetFloat("SfxVolume", 0);
  // The new position and mixer level are looked for only after a step, which passes them on to the
  // voice already playing.
  device.runtime.Step(kFrame);
  EXPECT_EQ(device.backend.Latest(voice)->position.x, 4);
  // At 0 dB the group's factor is 1, which leaves the source's own volume of 0.5.
  EXPECT_FLOAT_EQ(device.backend.Latest(voice)->gain, 0.5f);

  device.runtime.StepFrames(27, kFrame);  // 28 frames after the start: 0.467 s
  EXPECT_TRUE(source->isPlaying());
  // This makes 31 frames since the start, or 0.517 s, just past the 0.5 s clip.
  device.runtime.StepFrames(3, kFrame);
  EXPECT_FALSE(source->isPlaying());
}

TEST(AudioSystemTest, OneShotsPlayBesideTheSourcesClipAndDisablingStopsBoth) {
  AudioDevice device;
  AudioSource* source = device.MakeSource();
  source->SetClip(MakeClip("long", 5));
  source->Play();
  source->PlayOneShot(MakeClip("shot", 5), 0.5f);
  source->PlayOneShot(MakeClip("shot", 5), 0.5f);
  // One voice for the clip and one for each one-shot: the second shot does not replace the first,
  // though both clips have the same name.
  ASSERT_EQ(device.backend.Plays().size(), 3u);
  EXPECT_FLOAT_EQ(device.backend.Plays()[2].settings.gain, 0.5f);
  EXPECT_EQ(device.backend.PlayingCount(), 3u);
  source->SetEnabled(false);
  EXPECT_EQ(device.backend.PlayingCount(), 0u);
  source->Play();  // a disabled source plays nothing
  EXPECT_EQ(device.backend.Plays().size(), 3u);
}

TEST(AudioSystemTest, TheListenerIsTheFirstEnabledOneAndPausingHoldsEverySound) {
  AudioDevice device;
  // The disabled listener is created first, so a listener position of x = 7 shows that it was
  // passed over.
  SceneObject* off = device.runtime.CreateObject("Off");
  off->AddComponent<AudioListener>()->SetEnabled(false);
  SceneObject* on = device.runtime.CreateObject("On");
  on->GetTransform().SetPosition({7, 8, 9});
  on->AddComponent<AudioListener>();
  AudioSource* source = device.MakeSource();
  source->SetClip(MakeClip("short", 0.1));
  source->Play();
  AudioListener::SetPause(device.runtime, true);
  // Thirty frames are 0.5 s, five times the clip's length, yet the paused source still counts as
  // playing. Ten frames after the pause (0.167 s) are enough to finish it.
  device.runtime.StepFrames(30, kFrame);
  EXPECT_EQ(device.backend.ListenerPosition().x, 7);
  EXPECT_TRUE(source->isPlaying());
  AudioListener::SetPause(device.runtime, false);
  device.runtime.StepFrames(10, kFrame);
  EXPECT_FALSE(source->isPlaying());
}

}  // namespace
}  // namespace tamo::engine
