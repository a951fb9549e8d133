/*
 * Plays menu sounds at the listener and supplies the set lookup, clip choice, pool building and
 * count sweeping that the game controller builds on. Awake loads the sound sets and binds the
 * sound port, while Start makes the pool; until then PlayMenuSound finds the pool empty and
 * returns. Menu plays respect the shared clip counts but do not add to them: GameSoundsController
 * adds, and Update here takes away.
 */
#include "game/audio/MenuSoundsController.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "game/audio/GameSoundsController.h"
#include "game/audio/SoundPort.h"
#include "game/audio/SoundSetRecords.h"

namespace tamo::Audio {

namespace {

// A game controller passes this cast too, so menu sounds also work in a game scene.
MenuSoundsController* CurrentMenu() {
  return dynamic_cast<MenuSoundsController*>(AudioControllerBase::_BaseInstance());
}

}  // namespace

std::vector<SoundSet>* MenuSoundsController::GetSoundSetList(SoundsetCategory) { return &_uiSounds; }

SoundSet* MenuSoundsController::GetSoundSet(SoundsetCategory category, const std::string& setName) {
  std::vector<SoundSet>* list = GetSoundSetList(category);
  if (!list) return nullptr;
  // The first set with the name decides: if it is not valid the result is null, even when a later
  // set of the same name is. The returned pointer refers into the list, so it must not be kept
  // across TakeSoundSets, which replaces the contents.
  auto found =
      std::find_if(list->begin(), list->end(), [&](const SoundSet& s) { return s._soundName == setName; });
  if (found == list->end() || !found->isValid()) return nullptr;
  return &*found;
}

Clip MenuSoundsController::ChooseClip(const SoundSet& set) const {
  const auto& counts = AudioControllerState::Of(runtime())._SoundsBeingPlayed;
  // A clip with 9 plays in progress passes and one with 10 is refused. Draws can repeat, so null
  // may come back although another clip of the set is still free. An empty set gives null without
  // a draw.
  for (std::size_t tries = 0; tries < set._audioClips.size(); ++tries) {
    Clip clip = set.GetRandomClip(runtime().Rng());
    auto counted = counts.find(clip);
    if (counted == counts.end() || counted->second < MAX_AMOUNT_PER_SET) return clip;
  }
  return nullptr;
}

void MenuSoundsController::PlayMenuSound(SoundsetCategory category, const std::string& setName, int) {
  MenuSoundsController* menu = CurrentMenu();
  if (!menu || menu->_menuAudioSources.empty()) return;
  // The empty check above keeps the upper bound at 0 or more, as std::clamp needs its low bound
  // not to exceed the high one.
  menu->_menuPlayIndex =
      std::clamp(menu->_menuPlayIndex, 0, static_cast<int>(menu->_menuAudioSources.size()) - 1);
  engine::AudioSource* source = menu->_menuAudioSources[static_cast<std::size_t>(menu->_menuPlayIndex)].Get();
  if (!source) return;
  if (engine::AudioListener* listener = CurrentAudioListener())
    source->GetTransform().SetPosition(listener->GetTransform().Position());
  SoundSet* set = menu->GetSoundSet(category, setName);
  if (!set) return;
  Clip clip = menu->ChooseClip(*set);
  if (!clip) return;
  // A controller made at 12.0 s drops sounds until the clock reads 12.5. A dropped sound does not
  // move the index on.
  if (menu->runtime().Clock().UnscaledTime() - menu->sceneStartTime < SceneStartQuietSeconds) return;
  source->outputAudioMixerGroup = menu->menuMixerGroup;
  source->SetClip(std::move(clip));
  source->volume = menu->defaultMenuAudioSourceVolume * set->_volume;
  source->Play();
  // There is no check for a busy source here, unlike in PlaySfxSound: with ten sources, the
  // eleventh sound takes the first one again even if it is still playing.
  menu->_menuPlayIndex = (menu->_menuPlayIndex + 1) % static_cast<int>(menu->_menuAudioSources.size());
}

// Hands out a clip without looking at the play counts or adding to them, so the per-clip limit
// does not hold for what the caller plays.
Clip MenuSoundsController::GetRandomSoundFromSet(SoundsetCategory category, const std::string& setName) {
  MenuSoundsController* menu = CurrentMenu();
  if (!menu) return nullptr;
  std::vector<SoundSet>* list = menu->GetSoundSetList(category);
  if (!list) return nullptr;
  for (const SoundSet& set : *list)
    if (set._soundName == setName) return set.GetRandomClip(menu->runtime().Rng());
  return nullptr;
}

void MenuSoundsController::StopAllSounds() {
  // The virtual call lets a game controller stop its own three pools as well.
  if (MenuSoundsController* menu = CurrentMenu()) menu->StopAllSoundSources();
}

void MenuSoundsController::StopPool(const std::vector<engine::Ref<engine::AudioSource>>& pool) {
  for (const auto& source : pool)
    if (source) source->Stop();
}

void MenuSoundsController::StopAllSoundSources() {
  StopPool(_menuAudioSources);
  AudioControllerState& state = AudioControllerState::Of(runtime());
  // Both are cleared together. An old entry left behind would make Update lower the count of a
  // later play of the same clip.
  state._PlayingSources.clear();
  state._SoundsBeingPlayed.clear();
}

void MenuSoundsController::TakeSoundSets(SoundSetLists& lists) { _uiSounds = std::move(lists._uiSounds); }

void MenuSoundsController::Awake() {
  AudioControllerBase::Awake();
  sceneStartTime = runtime().Clock().UnscaledTime();
  if (!soundSets.empty()) {
    SoundSetLists lists;
    // TakeSoundSets is virtual, so a game controller fills all its lists from this one load. If
    // the load fails, the lists stay as they were.
    if (SoundSetLists::Load(runtime(), soundSets, lists)) TakeSoundSets(lists);
  }
  BindSoundPort();
}

std::vector<engine::Ref<engine::AudioSource>> MenuSoundsController::MakePool(
    const std::string& templateAddress, int count) {
  std::vector<engine::Ref<engine::AudioSource>> pool;
  // The loop ends at the first copy without a source, so the pool can be shorter than `count`;
  // callers must go by its size and not by the constant.
  for (int i = 0; i < count; ++i) {
    engine::SceneObject* copy = templateAddress.empty()
                                    ? runtime().CreateObject("AudioSource", &Owner())
                                    : runtime().Content().Instantiate(templateAddress, &Owner());
    engine::AudioSource* source = copy ? copy->GetComponentInChildren<engine::AudioSource>(true) : nullptr;
    if (copy && !source && templateAddress.empty()) source = copy->AddComponent<engine::AudioSource>();
    if (!source) break;  // the template is missing or has no source; the loader said which
    pool.emplace_back(source);
  }
  return pool;
}

void MenuSoundsController::Start() {
  AudioControllerBase::Start();
  StopPool(_menuAudioSources);
  _menuAudioSources.clear();
  _menuPlayIndex = 0;
  _menuAudioSources = MakePool(_menuAudioSourceTemplate, MAX_MENU_AUDIOSOURCES);
  // Taken before any menu sound plays, because PlayMenuSound overwrites the source's volume with
  // this default times the set's.
  if (!_menuAudioSources.empty()) defaultMenuAudioSourceVolume = _menuAudioSources.front()->volume;
}

void MenuSoundsController::Update() {
  AudioControllerState& state = AudioControllerState::Of(runtime());
  // The counts belong to the device, so a controller that has been replaced leaves them to the
  // current one.
  if (state._BaseInstance.Get() != this) return;
  // A source destroyed mid-sound (its scene went away) gives its count back too: otherwise
  // the clip would stay counted for good and, after a few such scenes, never play again.
  std::erase_if(state._PlayingSources, [&](const AudioControllerState::PlayingSound& playing) {
    engine::AudioSource* source = playing.source.Get();
    if (source && source->isPlaying()) return false;
    auto counted = state._SoundsBeingPlayed.find(playing.clip);
    // With three plays counted and one source stopped, 3 becomes 2. A clip that reaches 0 stays in
    // the map, and ChooseClip treats it like an absent one.
    if (counted != state._SoundsBeingPlayed.end()) counted->second = std::max(0, counted->second - 1);
    return true;
  });
}

void MenuSoundsController::BindSoundPort() {
  // The callbacks hold the device and not this controller, and each opens a scope on it, because
  // the static play functions find their controller through the current runtime. Without the
  // scope, a call made while another device is stepping would sound there.
  engine::Runtime* device = &runtime();
  SoundPort::Bind(
      *device, *this,
      [device](SoundsetCategory category, const std::string& setName, engine::Vector3 position,
               int forceIndex) {
        engine::Runtime::Scope scope(*device);
        GameSoundsController::PlaySfxSound(category, setName, position, forceIndex);
      },
      [device](SoundsetCategory category, const std::string& setName, int forceIndex) {
        engine::Runtime::Scope scope(*device);
        GameSoundsController::PlaySfxSoundAtListener(category, setName, forceIndex);
      },
      [device](SoundsetCategory category, const std::string& setName, int forceIndex) {
        engine::Runtime::Scope scope(*device);
        PlayMenuSound(category, setName, forceIndex);
      });
}

void MenuSoundsController::OnDestroy() {
  SoundPort::Unbind(runtime(), *this);
  AudioControllerBase::OnDestroy();
}

}  // namespace tamo::Audio
