#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/scene/Component.h"

namespace tamo::engine {

struct AudioMixerGroup;

// A place a clip plays from. Play starts the source's clip (a playing one starts over);
// PlayOneShot plays a clip beside whatever the source plays. The source follows its object,
// its volume and its mixer group's volume while it plays; disabling or destroying it stops it.
class AudioSource : public Behaviour {
 public:
  // Authored: the clip's content address ("audio/clips/shot.wav"), loaded when the source wakes.
  std::string clipAddress;
  float volume = 1;
  bool loop = false;
  bool playOnAwake = false;
  float spatialBlend = 1;  // 0: heard at the listener; above 0: placed in the world
  AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
  float minDistance = 1;
  float maxDistance = 500;
  // The name of the device mixer's group it plays through; empty or unknown: straight out.
  std::string outputAudioMixerGroup;

  const std::shared_ptr<const AudioClip>& clip() const { return _clip; }
  void SetClip(std::shared_ptr<const AudioClip> clip) { _clip = std::move(clip); }
  AudioMixerGroup* OutputGroup() const;

  void Play();
  void Stop();
  void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1);
  // The source's own clip is playing (one-shots aside).
  bool isPlaying() const;
  bool HasOneShots() const { return !_oneShots.empty(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The settings a voice of this source gets now; for the device's audio system.
  VoiceSettings Settings(float volumeScale) const;
  // Pushes placement and volume to the playing voices and forgets the ended ones.
  void Refresh();

 private:
  std::shared_ptr<const AudioClip> _clip;
  VoiceId _voice = 0;
  struct OneShot {
    VoiceId voice;
    float scale;
  };
  std::vector<OneShot> _oneShots;
};

// Where the device hears from; the first enabled, active one counts.
class AudioListener : public Behaviour {
 public:
  // Pauses or resumes every sound of the device.
  static void SetPause(Runtime& runtime, bool paused);
};

}  // namespace tamo::engine
