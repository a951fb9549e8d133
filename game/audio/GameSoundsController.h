#pragma once

#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "game/audio/MenuSoundsController.h"
#include "game/enemies/EnemyTypes.h"

namespace tamo::Audio {

// The audio controller of a game scene: besides the menu sounds, positional game sounds
// through three pools of sources made up front (battle, footsteps, abilities), each taken
// round-robin. A pool source still playing a counted sound is not taken over: the new sound
// is dropped. Sounds beyond the battle source's maximum distance are dropped before any clip
// is looked at.
class GameSoundsController : public MenuSoundsController {
 public:
  static constexpr int MAX_BATTLE_AUDIOSOURCES = 50;
  static constexpr int MAX_FOOTSTEP_AUDIOSOURCES = 5;
  static constexpr int MAX_ABILITY_AUDIOSOURCES = 10;

  float _stereo3D = 0;      // percent of the sideways offset kept
  float _distance3D = 100;  // percent of the depth offset kept

  std::vector<engine::Ref<engine::AudioSource>> _audioSources;
  std::vector<engine::Ref<engine::AudioSource>> _footstepAudioSources;
  std::vector<engine::Ref<engine::AudioSource>> _abilityAudioSources;
  int _sfxPlayIndex = 0;
  int _footPlayIndex = 0;
  int _abilityPlayIndex = 0;
  std::string _audioSourceTemplate;
  std::string _footstepAudioSourceTemplate;
  std::string _abilityAudioSourceTemplate;

  std::vector<SoundSet> _attackSounds;
  std::vector<SoundSet> _playerVoices;
  std::vector<SoundSet> _enemyVoices;
  std::vector<SoundSet> _explosionSounds;
  std::vector<SoundSet> _impactSounds;
  std::vector<SoundSet> _footstepSounds;
  std::vector<SoundSet> _abilitySounds;

  // Taken from the battle template's source when the pools are made.
  engine::AudioRolloffMode _defaultSfxRollOffMode = engine::AudioRolloffMode::Logarithmic;
  float _defaultSfxMinDistanceFloat = 1;
  float _defaultSfxMaxDistanceFloat = 500;
  float _defaultSfxVolumeFloat = 1;

  // `forceIndex` travels with the call but never picks the clip: a random clip is always taken.
  static void PlaySfxSound(SoundsetCategory category, const std::string& setName, engine::Vector3 position,
                           int forceIndex);
  static void PlaySfxSoundAtListener(SoundsetCategory category, const std::string& setName, int forceIndex);
  static std::string GetEnemyAttackSound(EnemyType enemyType, bool isRanged);
  static engine::AudioSource* GetAbilitySource(int index);
  static void StopPlayingAbilitySound(int indexOfAudioSource);
  static engine::Vector3 Adjust3DStereoEffect(engine::Vector3 soundPosition);

  std::vector<SoundSet>* GetSoundSetList(SoundsetCategory category) override;
  void StopAllSoundSources() override;
  void Start() override;

 protected:
  void TakeSoundSets(SoundSetLists& lists) override;

 private:
  // Plays the set on a pooled source; false when nothing played.
  bool PlaySetOn(engine::AudioSource& source, SoundsetCategory category, const std::string& setName);
};

}  // namespace tamo::Audio
