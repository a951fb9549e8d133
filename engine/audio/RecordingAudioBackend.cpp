/*
 * Notes plays, settings and stops around the calls to the silent base, which decides whether a
 * voice starts or is still playing; start times come from the last Advance.
 */
#include "engine/audio/RecordingAudioBackend.h"

namespace tamo::engine {

void RecordingAudioBackend::Advance(double now) {
  _now = now;
  SilentAudioBackend::Advance(now);
}

VoiceId RecordingAudioBackend::Play(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) {
  // Copied first, because the move below leaves `clip` null.
  const std::string name = clip ? clip->name : std::string();
  const VoiceId voice = SilentAudioBackend::Play(std::move(clip), settings);
  if (voice) _plays.push_back({voice, name, settings, _now});
  return voice;
}

void RecordingAudioBackend::Update(VoiceId voice, const VoiceSettings& settings) {
  SilentAudioBackend::Update(voice, settings);
  // An entry stays after its voice ends, so a late update still changes it.
  for (auto it = _plays.rbegin(); it != _plays.rend(); ++it)
    if (it->voice == voice) {
      it->settings = settings;
      return;
    }
}

void RecordingAudioBackend::Stop(VoiceId voice) {
  // Asked before the base erases the voice, so stopping an ended one adds no entry.
  if (IsPlaying(voice)) _stops.push_back(voice);
  SilentAudioBackend::Stop(voice);
}

void RecordingAudioBackend::SetListener(Vector3 position, Vector3, Vector3) { _listener = position; }

const VoiceSettings* RecordingAudioBackend::Latest(VoiceId voice) const {
  for (auto it = _plays.rbegin(); it != _plays.rend(); ++it)
    if (it->voice == voice) return &it->settings;
  return nullptr;
}

}  // namespace tamo::engine
