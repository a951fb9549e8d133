#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/math/Math.h"

namespace tamo::engine {

// How a positional sound fades between its minimum and maximum distance.
enum class AudioRolloffMode : std::int32_t { Logarithmic = 0, Linear = 1 };

// What a back end needs to sound one voice; the gain already holds the source's volume
// and its mixer group's.
struct VoiceSettings {
  float gain = 1;
  Vector3 position;
  bool spatial = true;  // false: heard at the listener, without distance or direction
  bool loop = false;
  AudioRolloffMode rolloff = AudioRolloffMode::Logarithmic;
  float minDistance = 1;
  float maxDistance = 500;
};

// Names one playing clip of a back end; 0 is none.
using VoiceId = std::uint32_t;

// Where the sound of one device goes. Voices play a clip once (or loop) and end by
// themselves; a voice that ended, or was stopped, reads as not playing. The back end's
// time is the device's unscaled time, told by Advance at the start of every frame, so a
// clip started in a frame plays from that frame's time.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  virtual const char* Name() const = 0;
  virtual void Advance(double now) = 0;
  virtual VoiceId Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) = 0;
  virtual void Update(VoiceId voice, const VoiceSettings& settings) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual bool IsPlaying(VoiceId voice) const = 0;
  // The listener's placement; `forward` and `up` are unit vectors of the world.
  virtual void SetListener(Vector3 position, Vector3 forward, Vector3 up) = 0;
  // Paused output holds every voice where it is.
  virtual void SetPaused(bool paused) = 0;
};

}  // namespace tamo::engine
