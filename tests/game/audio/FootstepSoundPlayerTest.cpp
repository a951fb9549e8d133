/*
 * Checks whose footsteps sound in a networked session and how closely they may follow each other.
 * The host's runtime holds both its own character and its copy of a joined player's, and each gets
 * a footstep player. Both are asked for a step every frame, and the recording back end tells how
 * many sounds came of it and when.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "game/audio/FootstepSoundPlayer.h"
#include "tests/game/player/PlayerTestSupport.h"

namespace tamo::audiotest {
namespace {

using Audio::FootstepSoundPlayer;

// Hangs a footstep player under the character's object, from where it can find its player. The
// fields are set between the construction calls, so they are in place when the component wakes.
FootstepSoundPlayer* AddFeet(engine::Runtime& runtime, PlayerController& player) {
  engine::Runtime::Scope scope(runtime);
  runtime.BeginConstruction();
  auto* feet = runtime.CreateObject("Feet", &player.Owner())->AddComponent<FootstepSoundPlayer>();
  feet->_soundType = Audio::SoundType::SFX_SOUND;
  feet->_category = Audio::SoundsetCategory::FOOTSTEPS;
  feet->_audioSetName = "footstep";
  runtime.EndConstruction();
  return feet;
}

TEST(FootstepSoundPlayerTest, OnlyTheOwnWalkingPlayerStepsAndAtMostOnceAFifthOfASecond) {
  playertest::PlayerSession session(1);
  session.Join();
  engine::Runtime& host = session.host->runtime;
  auto& backend = engine::AudioSystem::Of(host).UseBackend(std::make_unique<engine::RecordingAudioBackend>());
  {
    engine::Runtime::Scope scope(host);
    host.BeginConstruction();
    auto* sounds = host.CreateObject("Sounds")->AddComponent<Audio::GameSoundsController>();
    // At 0.05 seconds the clip is over well before the next step may sound, so overlapping sounds
    // don't limit the count.
    sounds->_footstepSounds = {MakeSet("footstep", {MakeClip("step", 0.05)})};
    host.EndConstruction();
  }
  PlayerController* own = session.host->LocalPlayer();
  PlayerController* other = session.ServerCopyOf(0);
  ASSERT_TRUE(own && other);
  // The listener travels with the own character, so distance can't be what silences its steps.
  host.CreateObject("Listener", &own->Owner())->AddComponent<engine::AudioListener>();
  FootstepSoundPlayer* ownFeet = AddFeet(host, *own);
  FootstepSoundPlayer* otherFeet = AddFeet(host, *other);
  // This frame lets the sound controller start and make its pools before the first step is asked
  // for.
  session.Step();

  struct Phase {
    const char* what;
    engine::Vector3 direction;
    int frames;
    std::size_t minSteps, maxSteps;
  };
  // With gaps above 0.2 seconds, one second holds at most five steps, for example at frames 0, 13,
  // 26, 39 and 52. The minimum of four leaves room for a late first step.
  const Phase phases[] = {
      {"standing still", {}, 60, 0, 0},
      {"walking for a second", {1, 0, 0}, 60, 4, 5},
  };
  for (const Phase& phase : phases) {
    // Counts and gaps are judged per phase, so plays from the phase before must go.
    backend.Clear();
    for (int f = 0; f < phase.frames; ++f) {
      own->_moveDirection = phase.direction;
      other->_moveDirection = {1, 0, 0};  // another player's character never steps here
      ownFeet->PlayFootStepSound();
      otherFeet->PlayFootStepSound();
      session.Step();
    }
    EXPECT_GE(backend.Plays().size(), phase.minSteps) << phase.what;
    EXPECT_LE(backend.Plays().size(), phase.maxSteps) << phase.what;
    for (std::size_t i = 1; i < backend.Plays().size(); ++i)
      EXPECT_GT(backend.Plays()[i].at - backend.Plays()[i - 1].at, 0.2) << phase.what;
  }
}

}  // namespace
}  // namespace tamo::audiotest
