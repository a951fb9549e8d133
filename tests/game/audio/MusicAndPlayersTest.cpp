/*
 * Checks the music controller and the sound player component that objects carry to play a set.
 * Music starts when asked, on a source of its own or on one made from a template, and a second
 * request leaves it running. A sound player passes its set on to the menu or game sounds, or plays
 * on a source linked to it; the fixture gives it a game controller, a listener and a scene already
 * past its quiet start.
 */
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "engine/prefs/PreferencesStore.h"
#include "game/audio/MusicController.h"
#include "game/audio/SoundPlayer.h"

namespace tamo::audiotest {
namespace {

using Audio::MusicController;
using Audio::SoundPlayer;
using Audio::SoundsetCategory;
using Audio::SoundType;

// Makes a controller with a looping source as its child, or without any source, in which case the
// template address decides what PlayMusic can use. The source is added before the controller
// wakes, and one frame is stepped so that it has started.
MusicController* MakeMusic(SoundDevice& device, bool ownSource, const std::string& audioTemplate = {}) {
  engine::Runtime::Scope scope(device.runtime);
  device.runtime.BeginConstruction();
  engine::SceneObject* object = device.runtime.CreateObject("Music");
  if (ownSource) {
    auto* source = device.runtime.CreateObject("Source", object)->AddComponent<engine::AudioSource>();
    source->clipAddress = "audio/clips/music_loop.wav";
    source->loop = true;
    source->outputAudioMixerGroup = "Music";
  }
  auto* music = object->AddComponent<MusicController>();
  music->audioTemplate = audioTemplate;
  device.runtime.EndConstruction();
  device.Step();
  return music;
}

TEST(MusicControllerTest, PlayMusicStartsTheOwnSourceOnceAndTakesTheStoredVolume) {
  SoundDevice device;
  // The mixer has to be loaded before the controller is made, because the stored volume is applied
  // to its MusicVolume parameter.
  engine::AudioSystem::Of(device.runtime).LoadMixer("audio/mixer");
  device.runtime.Prefs().SetFloat("MusicVolume", 0.5f);
  MakeMusic(device, true);
  // The stored 0.5 is turned into a level with the natural logarithm: 20 × ln(0.5) = -13.863. With
  // the base-10 logarithm it would be about -6.02.
  EXPECT_NEAR(*engine::AudioSystem::Of(device.runtime).Mixer().GetFloat("MusicVolume"), -13.863f, 1e-3);
  EXPECT_EQ(device.Plays(), 0u);  // nothing starts the music by itself
  device.Do([] {
    MusicController::PlayMusic();
    MusicController::PlayMusic();
  });
  ASSERT_EQ(device.Plays(), 1u);
  EXPECT_TRUE(device.Last().settings.loop);
  // Six hundred frames are ten seconds of playing.
  device.Step(600);  // it loops
  EXPECT_EQ(device.backend.PlayingCount(), 1u);
  device.Do([] { MusicController::StopMusic(); });
  EXPECT_EQ(device.backend.PlayingCount(), 0u);
}

TEST(MusicControllerTest, WithoutASourceTheTemplateIsMadeOnceUnderThePersistentRoot) {
  SoundDevice device;
  // The root is looked up by this name, so it must exist before the music is first played.
  engine::SceneObject* root = device.runtime.CreateObject(MusicController::PersistentRootName);
  MakeMusic(device, false, "audio/templates/Music");
  device.Do([] {
    MusicController::PlayMusic();
    MusicController::PlayMusic();
  });
  device.Step();
  // One child after two calls shows that the second call found the music already made.
  ASSERT_EQ(root->GetTransform().Children().size(), 1u);
  EXPECT_EQ(device.Plays(), 1u);
  device.Do([] { MusicController::StopMusic(); });
  EXPECT_EQ(device.backend.PlayingCount(), 0u);
}

TEST(MusicControllerTest, TheNewestControllerWins) {
  SoundDevice device;
  MusicController* first = MakeMusic(device, true);
  // Watches the older object without keeping a raw pointer to something about to be destroyed.
  engine::Ref<engine::SceneObject> firstObject(&first->Owner());
  MusicController* second = MakeMusic(device, true);
  device.Step();
  EXPECT_FALSE(firstObject);
  EXPECT_EQ(Audio::MusicState::Of(device.runtime)._Instance.Get(), second);
}

// A game controller with one short set per kind that the tests below use, and a listener.
struct PlayerFixture {
  SoundDevice device;
  engine::AudioListener* listener = nullptr;
  Audio::GameSoundsController* sounds = nullptr;
  PlayerFixture() {
    sounds = device.Make<Audio::GameSoundsController>([](Audio::GameSoundsController& c) {
      c._uiSounds = {MakeSet("click", {MakeClip("click", 0.1)})};
      c._impactSounds = {MakeSet("hit", {MakeClip("hit", 0.1)})};
    });
    listener = device.MakeListener({1, 5, 1});
    device.Step(40);  // past the quiet start of the scene
  }
  // Returns without stepping a frame. The player has then been woken and enabled but not started,
  // so a set played on enable has sounded by now and one played on start has not.
  SoundPlayer* Make(const std::function<void(SoundPlayer&)>& configure, engine::Vector3 at = {3, 0, 3}) {
    engine::Runtime::Scope scope(device.runtime);
    device.runtime.BeginConstruction();
    engine::SceneObject* object = device.runtime.CreateObject("Player");
    object->GetTransform().SetPosition(at);
    auto* player = object->AddComponent<SoundPlayer>();
    configure(*player);
    device.runtime.EndConstruction();
    return player;
  }
};

TEST(SoundPlayerTest, PlaysItsSetAsAMenuOrAGameSoundWhenStartedOrEnabled) {
  PlayerFixture f;
  SoundPlayer* menu = f.Make([](SoundPlayer& p) {
    p._audioSetName = "click";
    p._category = SoundsetCategory::UI_SOUNDS;
    p._onStart = true;
  });
  EXPECT_EQ(f.device.Plays(), 0u);  // on start, not on creation
  f.device.Step();
  ASSERT_EQ(f.device.Plays(), 1u);
  EXPECT_EQ(f.sounds->_menuPlayIndex, 1);  // through the menu pool
  // An empty set name is ignored, even though the player has a set name of its own.
  menu->PlayMenuSound("");
  EXPECT_EQ(f.device.Plays(), 1u);

  SoundPlayer* game = f.Make([](SoundPlayer& p) {
    p._audioSetName = "hit";
    p._soundType = SoundType::SFX_SOUND;
    p._category = SoundsetCategory::IMPACTS;
    p._playOnEnable = true;
  });
  // No frame was stepped since the player was made: enabling it at the end of construction was
  // enough.
  ASSERT_EQ(f.device.Plays(), 2u);
  EXPECT_EQ(f.device.Last().settings.position.z, 3);  // at the player's object, kept in depth
  game->SetEnabled(false);
  // Ten frames are about 0.17 seconds, enough for the 0.1 second clip to end before the player is
  // enabled again.
  f.device.Step(10);
  game->SetEnabled(true);
  EXPECT_EQ(f.device.Plays(), 3u);
}

TEST(SoundPlayerTest, PlaysAtTheListenerOrOnItsOwnSourceWhenAskedTo) {
  PlayerFixture f;
  SoundPlayer* atListener = f.Make([](SoundPlayer& p) {
    p._category = SoundsetCategory::IMPACTS;
    p._playInAudioListenerPosition = true;
  });
  atListener->PlaySound("hit");
  ASSERT_EQ(f.device.Plays(), 1u);
  // The listener is at x 1 and the player at x 3, so this is the listener's place. The height is
  // its 5 doubled, as for other game sounds.
  EXPECT_EQ(f.device.Last().settings.position.x, 1);
  EXPECT_EQ(f.device.Last().settings.position.y, 10);

  engine::AudioSource* own = f.device.runtime.CreateObject("Own")->AddComponent<engine::AudioSource>();
  own->volume = 0.25f;
  SoundPlayer* linked = f.Make([&](SoundPlayer& p) {
    p._category = SoundsetCategory::IMPACTS;
    p.linkedAudioSource = engine::Ref<engine::AudioSource>(own);
  });
  linked->PlaySound("hit");
  // With a linked source, the menu call goes to that source as well, not to the menu pool.
  linked->PlayMenuSound("hit");
  ASSERT_EQ(f.device.Plays(), 3u);
  // The source's own volume of 0.25 applies, multiplied by the set's volume of 1.
  EXPECT_FLOAT_EQ(f.device.Last().settings.gain, 0.25f);
  // The sounds are played as one-shots, which is why the second doesn't cut off the first.
  EXPECT_TRUE(own->HasOneShots());
  EXPECT_EQ(f.device.backend.PlayingCount(), 3u);  // the two on the own source overlap
}

}  // namespace
}  // namespace tamo::audiotest
