#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenAlAudioBackend.h"
#include "engine/core/Runtime.h"

namespace tamo::engine {
namespace {

// These machines have no sound card; OpenAL Soft's "null" output mixes in real time without
// one, which is as close to a device as a test gets.
TEST(OpenAlAudioBackendTest, PlaysAClipToItsEndOnTheNullOutput) {
  ::setenv("ALSOFT_DRIVERS", "null", 1);
  {
    std::string why;
    if (!OpenAlAudioBackend::Open(why)) GTEST_SKIP() << "no OpenAL output opens here (" << why << ")";
  }
  RuntimeConfig config;
  config.contentRoot = std::string(TAMO_SOURCE_DIR) + "/content";
  config.audioDevice = true;
  Runtime runtime(config);
  AudioSystem& audio = AudioSystem::Of(runtime);
  ASSERT_STREQ(audio.Backend().Name(), "openal");
  SceneObject* object = runtime.CreateObject("Source");
  AudioSource* source = object->AddComponent<AudioSource>();
  source->SetClip(audio.LoadClip("audio/clips/ui_click.wav"));  // 0.05 s
  ASSERT_TRUE(source->clip());
  runtime.CreateObject("Listener")->AddComponent<AudioListener>();

  // Paused output holds it well past its length.
  audio.SetPaused(true);
  source->Play();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  runtime.Step(0.2);
  EXPECT_TRUE(source->isPlaying());

  audio.SetPaused(false);
  bool ended = false;
  for (int i = 0; i < 200 && !ended; ++i) {  // at most two seconds of wall time
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    runtime.Step(0.01);
    ended = !source->isPlaying();
  }
  EXPECT_TRUE(ended) << "a 0.05 s clip still played after two seconds";
}

TEST(OpenAlAudioBackendTest, WithoutADeviceTheGameSaysSoAndPlaysSilently) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A child process of its own: OpenAL picks its outputs once per process.
  EXPECT_EXIT(
      {
        ::setenv("ALSOFT_DRIVERS", "no-such-output", 1);
        {
          RuntimeConfig config;
          config.audioDevice = true;
          Runtime runtime(config);
          std::fprintf(stderr, "back end: %s\n", AudioSystem::Of(runtime).Backend().Name());
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "No audio device could be opened \\(OpenAL found no output device\\)[^\n]*silently(.|\n)*back end: "
      "silent");
}

}  // namespace
}  // namespace tamo::engine
