#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "game/audio/SoundSet.h"

namespace tamo::engine {
struct AudioMixerGroup;
class Runtime;
}  // namespace tamo::engine

namespace tamo::Audio {

class AudioControllerBase;

// What the audio controllers of one device share: the current controller, the cached
// listener, and the counted sounds in progress. It outlives scene changes; StopAllSounds
// empties the counts.
struct AudioControllerState {
  // A pooled source playing a counted sound, and the clip it was counted for.
  struct PlayingSound {
    engine::Ref<engine::AudioSource> source;
    Clip clip;
  };
  engine::Ref<AudioControllerBase> _BaseInstance;
  engine::Ref<engine::AudioListener> _CurrentAudioListener;
  std::map<Clip, int> _SoundsBeingPlayed;  // clip -> plays in progress
  std::vector<PlayingSound> _PlayingSources;

  bool IsPlayingCounted(const engine::AudioSource& source) const;

  static AudioControllerState& Of(engine::Runtime& runtime);
};

// The base of the scene's audio controller: the newest one created becomes the device's
// current controller (an older one's object is destroyed), and on start it applies the stored
// volumes to the three mixer groups. The volume operations store the player's choice in the
// preferences and set the mixer's decibel parameters.
//
// Static operations act on the device stepping on this thread (Runtime::current()).
class AudioControllerBase : public engine::Behaviour {
 public:
  // The mixer layout (a record) and the names of its three groups.
  std::string mixer = "audio/mixer";
  std::string sfxMixerGroup;
  std::string musicMixerGroup;
  std::string menuMixerGroup;

  // The mixer parameters the volume groups expose, in decibels.
  static constexpr const char* MusicParameter = "MusicVolume";
  static constexpr const char* SfxParameter = "SfxVolume";
  static constexpr const char* MenuParameter = "MenuVolume";
  // What "off" sets a parameter to.
  static constexpr float OffDecibels = -80;

  // 20 × ln(v), with v clamped to 0.001..1: 1 is 0 dB, 0.5 about -13.86 dB, 0 about -138.16 dB.
  static float ToDecibels(float fraction);

  static AudioControllerBase* _BaseInstance();
  static engine::AudioMixerGroup* SfxMixerGroup();
  static engine::AudioMixerGroup* MusicMixerGroup();
  static engine::AudioMixerGroup* MenuMixerGroup();
  // The cached listener while it lives, is enabled and its object active; else the scene's.
  static engine::AudioListener* CurrentAudioListener();

  // Each stores a fraction 0..1 under its key, saves, and sets its group's parameter.
  static void SetMusicVolume(float percentage);
  static void SetSfxVolume(float percentage);
  static void SetMenuVolume(float percentage);
  static void AllowMusic(bool value);
  static void AllowSounds(bool value);
  // Re-applies (and stores again) the five stored values, in the order above.
  static void SetStoredVolumeLevels();
  static void Mute();
  static void UnMute();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 protected:
  engine::AudioMixerGroup* Group(const std::string& name) const;
};

}  // namespace tamo::Audio
