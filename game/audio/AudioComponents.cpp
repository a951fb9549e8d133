/*
 * Describes the audio components to the content system, tying each type name and authored field
 * name to a C++ class and member. Fields shared by related classes are added by two template
 * helpers, which take a freshly registered builder and return it, so that the registration can
 * chain the fields only that class has. The strings are the names content uses, so renaming one
 * here breaks content that still has the old name.
 */
#include "game/audio/AudioComponents.h"

#include "engine/audio/AudioComponents.h"
#include "engine/content/ComponentTypes.h"
#include "game/audio/FootstepSoundPlayer.h"
#include "game/audio/GameSoundsController.h"
#include "game/audio/MusicController.h"

namespace tamo {

namespace {

using namespace Audio;

// The member pointers belong to AudioControllerBase and MenuSoundsController, so T must be
// MenuSoundsController or derive from it. A field added here becomes available on both registered
// controllers.
template <class T>
engine::TypeBuilder<T> ControllerFields(engine::TypeBuilder<T> type) {
  return type.Field("mixer", &AudioControllerBase::mixer)
      .Field("sfxMixerGroup", &AudioControllerBase::sfxMixerGroup)
      .Field("musicMixerGroup", &AudioControllerBase::musicMixerGroup)
      .Field("menuMixerGroup", &AudioControllerBase::menuMixerGroup)
      .Field("soundSets", &MenuSoundsController::soundSets)
      .Field("_menuAudioSourceTemplate", &MenuSoundsController::_menuAudioSourceTemplate);
}

// T must be SoundPlayer or derive from it. The tables beside the two enum fields list the names
// content may use for their values, so a new enumerator needs an entry here before content can
// choose it.
template <class T>
engine::TypeBuilder<T> SoundPlayerFields(engine::TypeBuilder<T> type) {
  return type
      .Field("_soundType", &SoundPlayer::_soundType,
             {{"SFX_SOUND", SoundType::SFX_SOUND}, {"MENU_SOUND", SoundType::MENU_SOUND}})
      .Field("_category", &SoundPlayer::_category,
             {{"ATTACK", SoundsetCategory::ATTACK},
              {"UI_SOUNDS", SoundsetCategory::UI_SOUNDS},
              {"PLAYER_VOICES", SoundsetCategory::PLAYER_VOICES},
              {"ENEMY_VOICES", SoundsetCategory::ENEMY_VOICES},
              {"FOOTSTEPS", SoundsetCategory::FOOTSTEPS},
              {"EXPLOSIONS", SoundsetCategory::EXPLOSIONS},
              {"IMPACTS", SoundsetCategory::IMPACTS},
              {"ABILITY", SoundsetCategory::ABILITY}})
      .Field("_audioSetName", &SoundPlayer::_audioSetName)
      .Field("_onStart", &SoundPlayer::_onStart)
      .Field("_playOnEnable", &SoundPlayer::_playOnEnable)
      .Field("_playInAudioListenerPosition", &SoundPlayer::_playInAudioListenerPosition)
      .Field("linkedAudioSource", &SoundPlayer::linkedAudioSource);
}

}  // namespace

void RegisterAudioComponents(engine::ComponentTypes& types) {
  // The qualifier selects the engine's function of the same name, which registers the engine's own
  // audio components.
  engine::RegisterAudioComponents(types);
  ControllerFields(types.Register<MenuSoundsController>("MenuSoundsController"));
  ControllerFields(types.Register<GameSoundsController>("GameSoundsController"))
      .Field("_stereo3D", &GameSoundsController::_stereo3D)
      .Field("_distance3D", &GameSoundsController::_distance3D)
      .Field("_audioSourceTemplate", &GameSoundsController::_audioSourceTemplate)
      .Field("_footstepAudioSourceTemplate", &GameSoundsController::_footstepAudioSourceTemplate)
      .Field("_abilityAudioSourceTemplate", &GameSoundsController::_abilityAudioSourceTemplate);
  types.Register<MusicController>("MusicController")
      .Field("audioTemplate", &MusicController::audioTemplate)
      .Field("playOnStart", &MusicController::playOnStart);
  SoundPlayerFields(types.Register<SoundPlayer>("SoundPlayer"));
  // Registering a base class does not cover its subclasses here, so the shared SoundPlayer fields
  // are added again for this type.
  SoundPlayerFields(types.Register<FootstepSoundPlayer>("FootstepSoundPlayer"))
      .Field("_minPlayInterval", &FootstepSoundPlayer::_minPlayInterval);
}

}  // namespace tamo
