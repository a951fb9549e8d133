/*
 * Owns the back end, the mixer and the clip cache of a runtime and ties them to its frame. The
 * first call of Of attaches the system, which picks a back end and adds two frame hooks: one
 * passes on the unscaled time at PlatformEvents, the other runs EndOfFrame. Sources enter
 * `_playing` through AddPlaying and leave it in EndOfFrame once they are silent. Clip and mixer
 * results are cached by address, failures included, so a bad file is not tried again.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenAlAudioBackend.h"
#include "engine/audio/SilentAudioBackend.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"

namespace tamo::engine {

AudioSystem& AudioSystem::Of(Runtime& runtime) {
  AudioSystem& system = runtime.GetServices().Get<AudioSystem>();
  if (!system._runtime) system.Attach(runtime);
  return system;
}

// Unlike Of, this does not attach the system it finds.
AudioSystem* AudioSystem::Find(Runtime& runtime) { return runtime.GetServices().Find<AudioSystem>(); }

void AudioSystem::Attach(Runtime& runtime) {
  _runtime = &runtime;
  if (runtime.Config().audioDevice) {
    std::string why;
    _backend = OpenAlAudioBackend::Open(why);
    if (!_backend)
      runtime.Log().Write(LogType::Warning,
                          "No audio device could be opened (" + why + "): the game plays silently");
  }
  // Reached both when no device was asked for and when opening failed, so the back end is set from
  // here on.
  if (!_backend) _backend = std::make_unique<SilentAudioBackend>();
  _backend->Advance(runtime.Clock().UnscaledTime());
  _startHook = runtime.AddFrameHook(FramePhase::PlatformEvents,
                                    [this] { _backend->Advance(_runtime->Clock().UnscaledTime()); });
  _endHook = runtime.AddFrameHook(FramePhase::EndOfFrame, [this] { EndOfFrame(); });
}

AudioSystem::~AudioSystem() {
  // A system that was never attached has no hooks to remove. The others must go, as they capture
  // `this`.
  if (!_runtime) return;
  _runtime->RemoveFrameHook(_startHook);
  _runtime->RemoveFrameHook(_endHook);
}

void AudioSystem::Replace(std::unique_ptr<AudioBackend> backend) {
  _backend = std::move(backend);
  _playing.clear();
  // The new back end missed the earlier time and pause calls, so it gets the current values now.
  if (_runtime) _backend->Advance(_runtime->Clock().UnscaledTime());
  _backend->SetPaused(_paused);
}

bool AudioSystem::LoadMixer(const std::string& address) {
  if (auto it = _mixers.find(address); it != _mixers.end()) return it->second;
  ContentLoader& content = _runtime->Content();
  std::string error;
  const nlohmann::json* layout = content.LoadRecordQuiet(address, error);
  bool ok = layout && _mixer.Configure(*layout, address, error);
  if (!ok) _runtime->Log().Write(LogType::Error, "The audio mixer was not set up: " + error);
  _mixers[address] = ok;
  return ok;
}

std::shared_ptr<const AudioClip> AudioSystem::LoadClip(const std::string& address) {
  if (auto it = _clips.find(address); it != _clips.end()) return it->second;
  std::vector<std::uint8_t> bytes;
  std::string error;
  std::shared_ptr<const AudioClip> clip;
  // A failed load or decode leaves `clip` null, and that null is cached below like a real clip.
  if (_runtime->Content().LoadBytesQuiet(address, bytes, error))
    clip = DecodeAudioClip(bytes, address, error);
  if (!clip) _runtime->Log().Write(LogType::Error, "The sound is skipped: " + error);
  _clips[address] = clip;
  return clip;
}

void AudioSystem::SetPaused(bool paused) {
  // Kept here as well, so that Replace can pass it to a new back end.
  _paused = paused;
  _backend->SetPaused(paused);
}

AudioListener* AudioSystem::CurrentListener() const {
  for (AudioListener* listener : _runtime->FindObjectsOfType<AudioListener>())
    if (listener->IsActiveAndEnabled()) return listener;
  return nullptr;
}

void AudioSystem::AddPlaying(AudioSource& source) {
  // A source asks again with each sound it starts; a second entry would refresh it twice a frame.
  for (const Ref<AudioSource>& kept : _playing)
    if (kept.Get() == &source) return;
  _playing.emplace_back(&source);
}

void AudioSystem::EndOfFrame() {
  // With no active listener, the back end is not told of a new placement.
  if (AudioListener* listener = CurrentListener()) {
    Transform& at = listener->GetTransform();
    _backend->SetListener(at.Position(), at.Forward(), at.Up());
  }
  // Empty references are dropped before they are used. Refresh has to run before the last test,
  // because it removes the ended one-shots that HasOneShots would still count.
  std::erase_if(_playing, [](const Ref<AudioSource>& source) {
    if (!source) return true;
    source->Refresh();
    return !source->isPlaying() && !source->HasOneShots();
  });
}

}  // namespace tamo::engine
