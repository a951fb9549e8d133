/*
 * Keeps the game's volume and on/off settings in the preferences and applies them to the mixer
 * groups of the controller in charge. The static functions work on the current Runtime and reach
 * that controller through AudioControllerState, so each device has its own. Awake makes the newest
 * controller the one in charge and loads its mixer, and Start then pushes the stored settings into
 * it. Without a controller the groups are null, and changes reach only the preferences.
 */
#include "game/audio/AudioControllerBase.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Runtime.h"
#include "engine/prefs/PreferencesStore.h"
#include "game/settings/PreferencesKeys.h"

namespace tamo::Audio {

namespace {

engine::Runtime& Device() { return engine::Runtime::current(); }

void SetParameter(engine::AudioMixerGroup* group, const char* parameter, float decibels) {
  if (group) group->audioMixer->SetFloat(parameter, decibels);
}

// The preference is saved whether or not a group exists, so a level set while no controller is
// present still takes effect when SetStoredVolumeLevels next runs. The store keeps the plain
// fraction; only the mixer receives decibels.
void StoreVolume(const PreferenceKey<float>& key, float fraction, engine::AudioMixerGroup* group,
                 const char* parameter) {
  engine::PreferencesStore& prefs = Device().Prefs();
  prefs.SetFloat(key.name, fraction);
  prefs.Save();
  SetParameter(group, parameter, AudioControllerBase::ToDecibels(fraction));
}

float StoredDecibels(const PreferenceKey<float>& key) {
  return AudioControllerBase::ToDecibels(ReadFloat(Device().Prefs(), key));
}

}  // namespace

AudioControllerState& AudioControllerState::Of(engine::Runtime& runtime) {
  return runtime.GetServices().Get<AudioControllerState>();
}

bool AudioControllerState::IsPlayingCounted(const engine::AudioSource& source) const {
  return std::any_of(_PlayingSources.begin(), _PlayingSources.end(),
                     [&](const PlayingSound& playing) { return playing.source.Get() == &source; });
}

float AudioControllerBase::ToDecibels(float fraction) {
  // The lower clamp keeps the logarithm finite, so a fraction of 0 gives the same level as 0.001.
  // A fraction of 1 or more gives 0, which is full level.
  return 20.f * std::log(std::clamp(fraction, 0.001f, 1.f));
}

AudioControllerBase* AudioControllerBase::_BaseInstance() {
  return AudioControllerState::Of(Device())._BaseInstance.Get();
}

engine::AudioMixerGroup* AudioControllerBase::Group(const std::string& name) const {
  // An unnamed group gives null, which SetParameter skips, so a controller may leave any of its
  // group names blank.
  if (name.empty()) return nullptr;
  return engine::AudioSystem::Of(runtime()).Mixer().FindGroup(name);
}

engine::AudioMixerGroup* AudioControllerBase::SfxMixerGroup() {
  AudioControllerBase* current = _BaseInstance();
  return current ? current->Group(current->sfxMixerGroup) : nullptr;
}

engine::AudioMixerGroup* AudioControllerBase::MusicMixerGroup() {
  AudioControllerBase* current = _BaseInstance();
  return current ? current->Group(current->musicMixerGroup) : nullptr;
}

engine::AudioMixerGroup* AudioControllerBase::MenuMixerGroup() {
  AudioControllerBase* current = _BaseInstance();
  return current ? current->Group(current->menuMixerGroup) : nullptr;
}

engine::AudioListener* AudioControllerBase::CurrentAudioListener() {
  AudioControllerState& state = AudioControllerState::Of(Device());
  engine::AudioListener* cached = state._CurrentAudioListener.Get();
  // The cached listener is used only while it is active and enabled; otherwise the audio system is
  // asked again and its answer, which may be null, replaces the cached one.
  if (cached && cached->IsActiveAndEnabled()) return cached;
  cached = engine::AudioSystem::Of(Device()).CurrentListener();
  state._CurrentAudioListener = engine::Ref<engine::AudioListener>(cached);
  return cached;
}

void AudioControllerBase::SetMusicVolume(float percentage) {
  StoreVolume(PreferencesKeys::MusicVolume, percentage, MusicMixerGroup(), MusicParameter);
}

void AudioControllerBase::SetSfxVolume(float percentage) {
  StoreVolume(PreferencesKeys::SfxVolume, percentage, SfxMixerGroup(), SfxParameter);
}

void AudioControllerBase::SetMenuVolume(float percentage) {
  StoreVolume(PreferencesKeys::MenuVolume, percentage, MenuMixerGroup(), MenuParameter);
}

void AudioControllerBase::AllowMusic(bool value) {
  engine::PreferencesStore& prefs = Device().Prefs();
  WriteBool(prefs, PreferencesKeys::AllowMusic, value);
  prefs.Save();
  // Switching off changes the mixer but not the stored volume, which is how switching on again can
  // bring back the player's level.
  SetParameter(MusicMixerGroup(), MusicParameter,
               value ? StoredDecibels(PreferencesKeys::MusicVolume) : OffDecibels);
}

void AudioControllerBase::AllowSounds(bool value) {
  engine::PreferencesStore& prefs = Device().Prefs();
  WriteBool(prefs, PreferencesKeys::AllowSounds, value);
  prefs.Save();
  SetParameter(SfxMixerGroup(), SfxParameter,
               value ? StoredDecibels(PreferencesKeys::SfxVolume) : OffDecibels);
  // The sounds switch covers menu sounds as well as effects, and each returns to its own stored
  // volume.
  SetParameter(MenuMixerGroup(), MenuParameter,
               value ? StoredDecibels(PreferencesKeys::MenuVolume) : OffDecibels);
}

void AudioControllerBase::SetStoredVolumeLevels() {
  const engine::PreferencesStore& prefs = Device().Prefs();
  SetMusicVolume(ReadFloat(prefs, PreferencesKeys::MusicVolume));
  SetSfxVolume(ReadFloat(prefs, PreferencesKeys::SfxVolume));
  SetMenuVolume(ReadFloat(prefs, PreferencesKeys::MenuVolume));
  // The switches must come after the volumes: each volume setter writes an audible level to the
  // mixer, and a switch that is off then has to override it with OffDecibels.
  AllowMusic(ReadBool(prefs, PreferencesKeys::AllowMusic));
  AllowSounds(ReadBool(prefs, PreferencesKeys::AllowSounds));
}

void AudioControllerBase::Mute() {
  if (CurrentAudioListener()) engine::AudioListener::SetPause(Device(), true);
}

void AudioControllerBase::UnMute() {
  if (_BaseInstance()) engine::AudioListener::SetPause(Device(), false);
}

void AudioControllerBase::Awake() {
  AudioControllerState& state = AudioControllerState::Of(runtime());
  // The newest controller wins: an older one is destroyed together with its whole owner object,
  // including any other components on it.
  if (AudioControllerBase* older = state._BaseInstance.Get(); older && older != this)
    runtime().Destroy(&older->Owner());
  state._BaseInstance = engine::Ref<AudioControllerBase>(this);
  if (!mixer.empty()) engine::AudioSystem::Of(runtime()).LoadMixer(mixer);
}

void AudioControllerBase::Start() {
  // The static setters use the current Runtime, so this controller's own one is made current while
  // they run; otherwise the settings could go to another device.
  engine::Runtime::Scope scope(runtime());
  SetStoredVolumeLevels();
}

void AudioControllerBase::OnDestroy() {
  AudioControllerState& state = AudioControllerState::Of(runtime());
  // Clears the entry only if it still points here, so an older controller destroyed after its
  // replacement took over does not unregister the new one.
  if (state._BaseInstance.Get() == this) state._BaseInstance = {};
}

}  // namespace tamo::Audio
