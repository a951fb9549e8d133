/*
 * Each play call takes the first route that applies: the linked source, then, for game sounds, the
 * listener if so flagged, else the object's position. The enable and start flags are checked
 * separately, so an object with both set asks for its sound in each callback.
 */
#include "game/audio/SoundPlayer.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/GameSoundsController.h"

namespace tamo::Audio {

void SoundPlayer::PlaySound(const std::string& audioSetName) {
  if (audioSetName.empty()) return;
  // The controller calls below are not handed a runtime, so this device's own is made current
  // first.
  engine::Runtime::Scope scope(runtime());
  if (linkedAudioSource) {
    PlayOnLinkedSource(audioSetName);
  } else if (_playInAudioListenerPosition) {
    GameSoundsController::PlaySfxSoundAtListener(_category, audioSetName, -1);
  } else {
    GameSoundsController::PlaySfxSound(_category, audioSetName, GetTransform().Position(), -1);
  }
}

void SoundPlayer::PlayMenuSound(const std::string& audioSetName) {
  if (audioSetName.empty()) return;
  engine::Runtime::Scope scope(runtime());
  if (linkedAudioSource)
    PlayOnLinkedSource(audioSetName);
  else
    MenuSoundsController::PlayMenuSound(_category, audioSetName, -1);
}

void SoundPlayer::PlayOnLinkedSource(const std::string& audioSetName) {
  // A null clip ends the call here and the source is left alone.
  if (Clip clip = MenuSoundsController::GetRandomSoundFromSet(_category, audioSetName))
    linkedAudioSource->PlayOneShot(std::move(clip));
}

void SoundPlayer::PlayAuthored() {
  if (_soundType == SoundType::MENU_SOUND)
    PlayMenuSound();
  else
    PlaySound();
}

void SoundPlayer::OnEnable() {
  if (_playOnEnable) PlayAuthored();
}

void SoundPlayer::Start() {
  if (_onStart) PlayAuthored();
}

}  // namespace tamo::Audio
