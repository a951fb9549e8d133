/*
 * Turns a source's fields and transform into voices on the back end. Play and PlayOneShot start
 * voices and enrol the source with the AudioSystem, whose end-of-frame pass calls Refresh to
 * forget ended voices and update the others. `_voice` belongs to the source's own clip and is 0
 * for none, while `_oneShots` holds the voices played beside it. The clip has to be set, by Awake
 * or SetClip, before Play can sound it.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace tamo::engine {

AudioMixerGroup* AudioSource::OutputGroup() const {
  if (outputAudioMixerGroup.empty()) return nullptr;
  return AudioSystem::Of(runtime()).Mixer().FindGroup(outputAudioMixerGroup);
}

VoiceSettings AudioSource::Settings(float volumeScale) const {
  AudioSystem& system = AudioSystem::Of(runtime());
  VoiceSettings settings;
  // A negative volume counts as 0. Volume 0.5, scale 0.5 and a group at -20 dB give 0.5 * 0.5 *
  // 0.1 = 0.025.
  settings.gain = std::max(0.f, volume) * volumeScale * system.Mixer().Gain(OutputGroup());
  settings.position = GetTransform().Position();
  settings.spatial = spatialBlend > 0;
  settings.loop = loop;
  settings.rolloff = rolloffMode;
  settings.minDistance = minDistance;
  settings.maxDistance = maxDistance;
  return settings;
}

void AudioSource::Play() {
  AudioSystem& system = AudioSystem::Of(runtime());
  // The old voice stops before the checks below, so Play without a clip still silences what was
  // playing.
  if (_voice) system.Backend().Stop(_voice);
  _voice = 0;
  if (!_clip || !IsActiveAndEnabled()) return;
  _voice = system.Backend().Play(_clip, Settings(1));
  if (_voice) system.AddPlaying(*this);
}

void AudioSource::Stop() {
  // OnDisable and OnDestroy both come here; with no voices held, the call ends before it asks for
  // the audio system.
  if (!_voice && _oneShots.empty()) return;
  AudioBackend& backend = AudioSystem::Of(runtime()).Backend();
  if (_voice) backend.Stop(_voice);
  for (const OneShot& shot : _oneShots) backend.Stop(shot.voice);
  _voice = 0;
  _oneShots.clear();
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
  if (!clip || !IsActiveAndEnabled()) return;
  AudioSystem& system = AudioSystem::Of(runtime());
  VoiceSettings settings = Settings(volumeScale);
  settings.loop = false;
  if (const VoiceId voice = system.Backend().Play(std::move(clip), settings)) {
    // The scale is stored because Refresh works the gain out again from scratch.
    _oneShots.push_back({voice, volumeScale});
    system.AddPlaying(*this);
  }
}

bool AudioSource::isPlaying() const {
  return _voice && AudioSystem::Of(runtime()).Backend().IsPlaying(_voice);
}

void AudioSource::Refresh() {
  AudioBackend& backend = AudioSystem::Of(runtime()).Backend();
  // Ended voices go first, so the updates below reach live ones only and HasOneShots turns false
  // once the last one-shot is over.
  if (_voice && !backend.IsPlaying(_voice)) _voice = 0;
  std::erase_if(_oneShots, [&](const OneShot& shot) { return !backend.IsPlaying(shot.voice); });
  if (_voice) backend.Update(_voice, Settings(1));
  for (const OneShot& shot : _oneShots) {
    VoiceSettings settings = Settings(shot.scale);
    settings.loop = false;
    backend.Update(shot.voice, settings);
  }
}

void AudioSource::Awake() {
  if (!clipAddress.empty() && !_clip) _clip = AudioSystem::Of(runtime()).LoadClip(clipAddress);
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void AudioListener::SetPause(Runtime& runtime, bool paused) { AudioSystem::Of(runtime).SetPaused(paused); }

}  // namespace tamo::engine
