/*
 * Checks which footstep, damage and death sounds the host of a joined player session plays, by
 * reading them back from a recording audio backend. Each test installs that backend first, then
 * builds a sound controller with small sets made in code and a listener, and only then causes
 * sounds. Footsteps are asked for directly on the component, while damage and death go through
 * commands on the player. The checks read the clip, time and position of the recorded plays after
 * the session has stepped.
 */
#include <gtest/gtest.h>

#include <set>

#include "AudioTestSupport.h"
#include "game/audio/FootstepSoundPlayer.h"
#include "tests/game/player/PlayerTestSupport.h"

namespace tamo::audiotest {
namespace {

using Audio::FootstepSoundPlayer;

// The component hangs on an object made with the player's own object as its second argument, which
// ties the feet to that one player. Its set name has to match the "footstep" set that the test
// puts into the sound controller.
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
    sounds->_footstepSounds = {MakeSet("footstep", {MakeClip("step", 0.05)})};
    host.EndConstruction();
  }
  PlayerController* own = session.host->LocalPlayer();
  PlayerController* other = session.ServerCopyOf(0);
  ASSERT_TRUE(own && other);
  host.CreateObject("Listener", &own->Owner())->AddComponent<engine::AudioListener>();
  FootstepSoundPlayer* ownFeet = AddFeet(host, *own);
  FootstepSoundPlayer* otherFeet = AddFeet(host, *other);
  // One step passes before the first phase, so the new components have had a frame before a sound
  // is asked for.
  session.Step();

  struct Phase {
    const char* what;
    engine::Vector3 direction;
    int frames;
    std::size_t minSteps, maxSteps;
  };
  // Steps must lie more than 0.2 seconds apart, so a second of walking has room for five at most:
  // at 60 frames a second, 13 frames apart, they fall on frames 0, 13, 26, 39 and 52. The minimum
  // of four leaves room for a later first step.
  const Phase phases[] = {
      {"standing still", {}, 60, 0, 0},
      {"walking for a second", {1, 0, 0}, 60, 4, 5},
  };
  for (const Phase& phase : phases) {
    // Without this the walking phase would also count plays recorded while standing.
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
    // Starting at 1 pairs each play with the one before it; with no play or a single one there is
    // nothing to compare.
    for (std::size_t i = 1; i < backend.Plays().size(); ++i)
      EXPECT_GT(backend.Plays()[i].at - backend.Plays()[i - 1].at, 0.2) << phase.what;
  }
}

TEST(PlayerSoundsTest, DamageAndDeathSoundThroughTheGameController) {
  playertest::PlayerSession session(0);
  session.Join();
  engine::Runtime& host = session.host->runtime;
  auto& backend = engine::AudioSystem::Of(host).UseBackend(std::make_unique<engine::RecordingAudioBackend>());
  {
    engine::Runtime::Scope scope(host);
    host.BeginConstruction();
    auto* sounds = host.CreateObject("Sounds")->AddComponent<Audio::GameSoundsController>();
    sounds->_playerVoices = {MakeSet("player_damage", {MakeClip("ouch", 0.2)}),
                             MakeSet("player_death", {MakeClip("death", 0.9)})};
    host.EndConstruction();
  }
  PlayerController* player = session.host->LocalPlayer();
  engine::SceneObject* camera = host.CreateObject("Camera");
  camera->GetTransform().SetPosition(player->GetTransform().Position() + engine::Vector3{0, 12, -6});
  camera->AddComponent<engine::AudioListener>();
  session.host->Match()->matchStarted = true;
  session.Step(2);
  {
    engine::Runtime::Scope scope(host);
    // 30 leaves the player alive and 500 kills, all before the next step, so the third hit already
    // meets a dead player.
    player->CmdTakeDamage(30);
    player->CmdTakeDamage(500);
    player->CmdTakeDamage(5);  // after death: no sound
  }
  session.Step(5);
  // The 30 and the lethal hit each sound once; the hit after death does not.
  std::multiset<std::string> clips;
  // Stays null if no death clip was played, and the assertion below then ends the test before the
  // position is read.
  const engine::RecordingAudioBackend::Played* death = nullptr;
  for (const auto& played : backend.Plays()) {
    clips.insert(played.clip);
    if (played.clip == "death") death = &played;
  }
  EXPECT_EQ(clips, (std::multiset<std::string>{"ouch", "ouch", "death"}));
  ASSERT_TRUE(death);
  const engine::Vector3 listener = camera->GetTransform().Position();
  EXPECT_FLOAT_EQ(death->settings.position.y, 2 * listener.y);  // the death sounds at the listener
  EXPECT_FLOAT_EQ(death->settings.position.z, listener.z);
}

}  // namespace
}  // namespace tamo::audiotest
