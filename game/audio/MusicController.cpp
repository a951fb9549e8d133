/*
 * Keeps one music source for each device in MusicState, where the static play and stop calls find
 * it. Awake registers the controller with its source and template, and AddMusic then restarts that
 * source or makes one from the template. StopMusic needs only the source and still works once the
 * controller is gone, while PlayMusic then does nothing.
 */
#include "game/audio/MusicController.h"

#include "engine/audio/AudioSystem.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/AudioControllerBase.h"
#include "game/core/Debug.h"
#include "game/settings/PreferencesKeys.h"

namespace tamo::Audio {

MusicState& MusicState::Of(engine::Runtime& runtime) { return runtime.GetServices().Get<MusicState>(); }

void MusicController::PlayMusic() {
  if (MusicController* music = MusicState::Of(engine::Runtime::current())._Instance.Get()) music->AddMusic();
}

void MusicController::StopMusic() {
  if (engine::AudioSource* source = MusicState::Of(engine::Runtime::current())._currentAudioSource.Get())
    source->Stop();
}

void MusicController::AddMusic() {
  MusicState& state = MusicState::Of(runtime());
  if (engine::AudioSource* source = state._currentAudioSource.Get()) {
    // Music already playing is left alone, so repeated calls do not restart the track.
    if (!source->isPlaying()) source->Play();
    return;
  }
  if (state._currentTemplate.empty()) return;
  engine::SceneObject* root = runtime().FindObjectByName(PersistentRootName);
  engine::SceneObject* copy =
      runtime().Content().Instantiate(state._currentTemplate, root, engine::Vector3::Zero());
  // The copy's source becomes the music source, so a second call starts it again instead
  // of making a second copy that would play over the first.
  if (copy)
    state._currentAudioSource =
        engine::Ref<engine::AudioSource>(copy->GetComponentInChildren<engine::AudioSource>(true));
}

void MusicController::Awake() {
  MusicState& state = MusicState::Of(runtime());
  if (MusicController* older = state._Instance.Get(); older && older != this)
    runtime().Destroy(&older->Owner());
  state._Instance = engine::Ref<MusicController>(this);
  state._currentTemplate = audioTemplate;
  engine::AudioSource* source = Owner().GetComponent<engine::AudioSource>();
  if (!source) source = Owner().GetComponentInChildren<engine::AudioSource>(true);
  // Stored even when no source was found: the empty reference replaces the previous controller's
  // source and sends the next AddMusic to the template.
  state._currentAudioSource = engine::Ref<engine::AudioSource>(source);
  if (source)
    if (engine::AudioMixerGroup* group = source->OutputGroup())
      group->audioMixer->SetFloat(
          AudioControllerBase::MusicParameter,
          AudioControllerBase::ToDecibels(ReadFloat(runtime().Prefs(), PreferencesKeys::MusicVolume)));
  // The hook stays in the device's state, so later controllers do not add a second one. It
  // captures the device because this controller may be gone by the time it runs.
  if (!state.quitHook) {
    engine::Runtime* device = &runtime();
    engine::Runtime::Scope scope(*device);
    state.quitHook = Debug::OnApplicationQuit().Add([device] {
      MusicState& music = MusicState::Of(*device);
      if (engine::AudioSource* playing = music._currentAudioSource.Get()) playing->Stop();
      music._Instance = {};
      music._currentAudioSource = {};
      music._currentTemplate.clear();
    });
  }
}

void MusicController::Start() {
  if (playOnStart) AddMusic();
}

void MusicController::OnDestroy() {
  MusicState& state = MusicState::Of(runtime());
  // A controller replaced in Awake can be destroyed after the newer one has registered; the
  // comparison keeps it from clearing that registration.
  if (state._Instance.Get() == this) state._Instance = {};
}

}  // namespace tamo::Audio
