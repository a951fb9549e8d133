/*
 * Simulates playback with a table of voices whose played time grows by the step between Advance
 * calls, until a voice that doesn't loop reaches its clip's length.
 */
#include "engine/audio/SilentAudioBackend.h"

#include <algorithm>
#include <iterator>

namespace tamo::engine {

void SilentAudioBackend::Advance(double now) {
  const double step = std::max(0.0, now - _now);
  _now = now;
  // `_now` has already moved on, so paused time is not made up after resuming.
  if (_paused) return;
  for (auto it = _voices.begin(); it != _voices.end();) {
    Voice& voice = it->second;
    voice.played += step;
    // A clip of length 1.0 that has played 0.9 is erased by a step of 0.2.
    it = !voice.loop && voice.played >= voice.length ? _voices.erase(it) : std::next(it);
  }
}

VoiceId SilentAudioBackend::Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) {
  if (!clip) return 0;
  const VoiceId id = _next++;
  _voices[id] = Voice{clip->Length(), 0, settings.loop};
  return id;
}

void SilentAudioBackend::Update(VoiceId voice, const VoiceSettings& settings) {
  if (auto it = _voices.find(voice); it != _voices.end()) it->second.loop = settings.loop;
}

void SilentAudioBackend::Stop(VoiceId voice) { _voices.erase(voice); }

}  // namespace tamo::engine
