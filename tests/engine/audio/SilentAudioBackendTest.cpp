/*
 * Checks how the silent backend times voices without making sound, and what the recording backend
 * writes down. Advance takes the current time in seconds, not a step, so the tests pass growing
 * absolute values. A voice's end follows from its start, its clip's length and the time spent
 * paused.
 */
#include <gtest/gtest.h>

#include <vector>

#include "AudioTestClips.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/audio/SilentAudioBackend.h"

namespace tamo::engine {
namespace {

using audiotest::MakeClip;

TEST(SilentAudioBackendTest, AVoicePlaysForItsClipsLengthUnlessItLoopsOrIsPaused) {
  struct Case {
    const char* what;
    bool loop;
    double pausedSeconds;  // held from 0.2 s after the start
    double checkAt;        // seconds after the start
    bool playing;
  };
  // The end itself is exclusive: a 0.5 s clip has already ended at exactly 0.5 s.
  const std::vector<Case> cases = {
      {"just before its end", false, 0, 0.49, true},
      {"at its end", false, 0, 0.5, false},
      {"long after", false, 0, 3, false},
      {"looping, long after", true, 0, 3, true},
      {"paused for a second: the pause does not count", false, 1, 1.45, true},
      {"paused for a second, then past its length", false, 1, 1.5, false},
  };
  for (const Case& c : cases) {
    SilentAudioBackend backend;
    // The clock starts at 10, so a voice must be timed from its own start and not from zero.
    backend.Advance(10);
    VoiceSettings settings;
    settings.loop = c.loop;
    const VoiceId voice = backend.Play(MakeClip("half", 0.5), settings);
    ASSERT_NE(voice, 0u);
    if (c.pausedSeconds > 0) {
      backend.Advance(10.2);
      backend.SetPaused(true);
      // With a pause of one second the clock goes from 10.2 to 11.2 while 0.3 s of the clip
      // remain. It therefore ends at 11.5: still playing 1.45 s after the start, ended at 1.5 s.
      backend.Advance(10.2 + c.pausedSeconds);
      backend.SetPaused(false);
    }
    backend.Advance(10 + c.checkAt);
    EXPECT_EQ(backend.IsPlaying(voice), c.playing) << c.what;
  }
}

TEST(SilentAudioBackendTest, StoppedAndUnknownVoicesAreNotPlayingAndNoClipPlaysNothing) {
  SilentAudioBackend backend;
  const VoiceId voice = backend.Play(MakeClip("one", 1), {});
  backend.Stop(voice);
  EXPECT_FALSE(backend.IsPlaying(voice));
  EXPECT_FALSE(backend.IsPlaying(12345));
  // Id 0 stands for no voice, so a null clip is answered with it and nothing is started.
  EXPECT_EQ(backend.Play(nullptr, {}), 0u);
  EXPECT_EQ(backend.PlayingCount(), 0u);
}

TEST(RecordingAudioBackendTest, WritesDownPlaysWithTheirTimeUpdatesAndStops) {
  RecordingAudioBackend backend;
  backend.Advance(2.5);
  VoiceSettings settings;
  settings.gain = 0.5f;
  const VoiceId voice = backend.Play(MakeClip("audio/clips/a.wav", 1), settings);
  settings.position = {1, 2, 3};
  backend.Update(voice, settings);
  backend.Stop(voice);
  backend.Stop(voice);  // a second stop of an ended voice is not a stop
  ASSERT_EQ(backend.Plays().size(), 1u);
  EXPECT_EQ(backend.Plays()[0].clip, "audio/clips/a.wav");
  EXPECT_EQ(backend.Plays()[0].at, 2.5);
  // The position was set after Play, so it can only have come from the Update.
  EXPECT_EQ(backend.Latest(voice)->position.z, 3);
  EXPECT_EQ(backend.Stops(), std::vector<VoiceId>{voice});
}

}  // namespace
}  // namespace tamo::engine
