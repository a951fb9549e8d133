/*
 * Plays positional sounds on pooled sources. A request passes the range check, which needs a
 * listener, then its category picks a pool and that pool's index, the source is moved into place,
 * and PlaySetOn chooses a clip, sets the source up and counts the play. Those counts live in the
 * device's AudioControllerState, which the base class reads when choosing clips and lowers in
 * Update once a source has stopped. The pools are made in Start, so a sound asked for earlier
 * finds no source and is dropped.
 */
#include "game/audio/GameSoundsController.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "game/audio/SoundSetRecords.h"
#include "game/core/Debug.h"

namespace tamo::Audio {

namespace {

// The cast gives null both when there is no controller and when the current one is a plain menu
// controller, so PlaySfxSound does nothing in a menu scene.
GameSoundsController* CurrentGame() {
  return dynamic_cast<GameSoundsController*>(AudioControllerBase::_BaseInstance());
}

}  // namespace

// The base class looks sets up through this override, so its GetSoundSet and GetRandomSoundFromSet
// reach the game lists as well as the inherited menu one.
std::vector<SoundSet>* GameSoundsController::GetSoundSetList(SoundsetCategory category) {
  switch (category) {
    case SoundsetCategory::ATTACK:
      return &_attackSounds;
    case SoundsetCategory::UI_SOUNDS:
      return &_uiSounds;
    case SoundsetCategory::PLAYER_VOICES:
      return &_playerVoices;
    case SoundsetCategory::ENEMY_VOICES:
      return &_enemyVoices;
    case SoundsetCategory::FOOTSTEPS:
      return &_footstepSounds;
    case SoundsetCategory::EXPLOSIONS:
      return &_explosionSounds;
    case SoundsetCategory::IMPACTS:
      return &_impactSounds;
    case SoundsetCategory::ABILITY:
      return &_abilitySounds;
  }
  return nullptr;  // a value from the wire that names no category
}

// The base moves only the menu sets out of `lists`, so the other lists are still intact when they
// are moved here.
void GameSoundsController::TakeSoundSets(SoundSetLists& lists) {
  MenuSoundsController::TakeSoundSets(lists);
  _attackSounds = std::move(lists._attackSounds);
  _playerVoices = std::move(lists._playerVoices);
  _enemyVoices = std::move(lists._enemyVoices);
  _explosionSounds = std::move(lists._explosionSounds);
  _impactSounds = std::move(lists._impactSounds);
  _footstepSounds = std::move(lists._footstepSounds);
  _abilitySounds = std::move(lists._abilitySounds);
}

void GameSoundsController::Start() {
  MenuSoundsController::Start();
  // Sources left from an earlier Start are stopped before the pools forget them, because StopPool
  // could not reach them afterwards.
  for (auto* pool : {&_audioSources, &_footstepAudioSources, &_abilityAudioSources}) {
    StopPool(*pool);
    pool->clear();
  }
  _sfxPlayIndex = _footPlayIndex = _abilityPlayIndex = 0;
  _audioSources = MakePool(_audioSourceTemplate, MAX_BATTLE_AUDIOSOURCES);
  // Read before any sound plays, since PlaySetOn overwrites these same fields. PlaySetOn applies
  // the values to all three pools, so the footstep and ability templates' own volume, distances
  // and rolloff do not last past a source's first sound. With an empty pool the fields keep the
  // values they had.
  if (!_audioSources.empty()) {
    const engine::AudioSource& battle = *_audioSources.front();
    _defaultSfxVolumeFloat = battle.volume;
    _defaultSfxMinDistanceFloat = battle.minDistance;
    _defaultSfxMaxDistanceFloat = battle.maxDistance;
    _defaultSfxRollOffMode = battle.rolloffMode;
  }
  _abilityAudioSources = MakePool(_abilityAudioSourceTemplate, MAX_ABILITY_AUDIOSOURCES);
  _footstepAudioSources = MakePool(_footstepAudioSourceTemplate, MAX_FOOTSTEP_AUDIOSOURCES);
}

void GameSoundsController::PlaySfxSound(SoundsetCategory category, const std::string& setName,
                                        engine::Vector3 position, int) {
  GameSoundsController* game = CurrentGame();
  if (!game || setName.empty()) return;
  engine::AudioListener* listener = CurrentAudioListener();
  if (!listener) {
    Debug::LogError("No AudioListener found");
    return;
  }
  const engine::Vector3 heard = listener->GetTransform().Position();
  // Written so that a position that is not a number (it may come over the network) is dropped too.
  if (!(engine::Vector3::Distance(heard, position) <= game->_defaultSfxMaxDistanceFloat)) return;
  // Every category other than footsteps and abilities shares the battle pool.
  auto* pool = &game->_audioSources;
  int* index = &game->_sfxPlayIndex;
  if (category == SoundsetCategory::FOOTSTEPS) {
    pool = &game->_footstepAudioSources;
    index = &game->_footPlayIndex;
  } else if (category == SoundsetCategory::ABILITY) {
    pool = &game->_abilityAudioSources;
    index = &game->_abilityPlayIndex;
  }
  // An empty pool fails this range test even at index 0, so the modulo further down cannot divide
  // by zero.
  engine::AudioSource* source = *index >= 0 && *index < static_cast<int>(pool->size())
                                    ? (*pool)[static_cast<std::size_t>(*index)].Get()
                                    : nullptr;
  if (!source) {
    Debug::LogError("No audio source found");
    return;
  }
  // A drop leaves the index where it is, so the next sound for this pool tries the same source
  // again.
  if (AudioControllerState::Of(game->runtime()).IsPlayingCounted(*source)) return;
  source->GetTransform().SetPosition(Adjust3DStereoEffect(position));
  // The index moves on only when a sound started; an unknown set or a clip at its limit leaves the
  // source for the next call. In the full battle pool, index 49 becomes (49 + 1) % 50 = 0.
  if (game->PlaySetOn(*source, category, setName)) *index = (*index + 1) % static_cast<int>(pool->size());
}

bool GameSoundsController::PlaySetOn(engine::AudioSource& source, SoundsetCategory category,
                                     const std::string& setName) {
  // Both lookups come before the first change to the source, so a false result leaves its clip and
  // settings untouched.
  SoundSet* set = GetSoundSet(category, setName);
  if (!set) return false;
  Clip clip = ChooseClip(*set);
  if (!clip) return false;
  source.SetClip(clip);
  source.outputAudioMixerGroup = sfxMixerGroup;
  source.loop = false;
  source.rolloffMode = _defaultSfxRollOffMode;
  source.minDistance = _defaultSfxMinDistanceFloat;
  source.maxDistance = _defaultSfxMaxDistanceFloat;
  // Scaled from the stored default and not from the source's current volume, so repeated plays do
  // not compound: a default of 0.8 and a set volume of 0.5 give 0.4 each time.
  source.volume = _defaultSfxVolumeFloat * set->_volume;
  source.Play();
  AudioControllerState& state = AudioControllerState::Of(runtime());
  // The entry and the count must be added together: Update takes one off the count for each entry
  // it removes, and ChooseClip refuses clips by that count.
  state._PlayingSources.push_back({engine::Ref<engine::AudioSource>(&source), clip});
  ++state._SoundsBeingPlayed[clip];
  return true;
}

void GameSoundsController::PlaySfxSoundAtListener(SoundsetCategory category, const std::string& setName,
                                                  int forceIndex) {
  if (!CurrentGame()) return;
  engine::AudioListener* listener = CurrentAudioListener();
  if (!listener) {
    Debug::LogError("[PlaySfxSoundAtListener] No AudioListener found [SetName: " + setName + "]");
    return;
  }
  // The listener's own position gives a distance of 0, so range does not drop the sound, but the
  // source's turn and the clip limit still apply.
  PlaySfxSound(category, setName, listener->GetTransform().Position(), forceIndex);
}

engine::Vector3 GameSoundsController::Adjust3DStereoEffect(engine::Vector3 soundPosition) {
  GameSoundsController* game = CurrentGame();
  engine::AudioListener* listener = CurrentAudioListener();
  if (!listener) {
    Debug::LogError("[PlaySfxSoundAtListener] No AudioListener found]");
    return soundPosition;
  }
  // Without a game controller the fallbacks equal the fields' defaults, 0 and 100. With those, a
  // listener at x 10, z 5 and a sound at x 18, z 25 put the source at x 10 + 8 × 0 / 100 = 10 and
  // z 5 + 20 × 100 / 100 = 25. The offsets follow the world axes, not the way the listener faces.
  const float stereo = game ? game->_stereo3D : 0.f;
  const float distance = game ? game->_distance3D : 100.f;
  const engine::Vector3 at = listener->GetTransform().Position();
  const engine::Vector3 offset = soundPosition - at;
  return {at.x + offset.x * stereo / 100.f, at.y + at.y, at.z + offset.z * distance / 100.f};
}

// `isRanged` matters only for the exploder boss. Types not listed give an empty name, which
// PlaySfxSound ignores.
std::string GameSoundsController::GetEnemyAttackSound(EnemyType enemyType, bool isRanged) {
  switch (enemyType) {
    case EnemyType::GRUNT:
      return "enemy_grunt_shoot";
    case EnemyType::FIREHYDRANT:
      return "enemy_firehydrant_shoot";
    case EnemyType::CARDBOARD_BOX:
      return "enemy_cardboardbox_shoot";
    case EnemyType::EXPLODER:
      return "enemy_exploder_shoot";
    case EnemyType::EXPLODER_BOSS:
      return isRanged ? "enemy_exploder_boss_shoot" : "enemy_exploder_boss_hit";
    default:
      return {};
  }
}

engine::AudioSource* GameSoundsController::GetAbilitySource(int index) {
  GameSoundsController* game = CurrentGame();
  if (!game || index < 0 || index >= static_cast<int>(game->_abilityAudioSources.size())) return nullptr;
  return game->_abilityAudioSources[static_cast<std::size_t>(index)].Get();
}

// Stops whatever that pool slot is playing now, which may be a later sound than the caller's once
// the pool has gone round. The play stays counted until Update finds the source stopped.
void GameSoundsController::StopPlayingAbilitySound(int indexOfAudioSource) {
  if (engine::AudioSource* source = GetAbilitySource(indexOfAudioSource)) source->Stop();
}

void GameSoundsController::StopAllSoundSources() {
  // The base call clears the shared counts, so the game pools are stopped too; otherwise their
  // sources would play on uncounted.
  for (auto* pool : {&_audioSources, &_footstepAudioSources, &_abilityAudioSources}) StopPool(*pool);
  MenuSoundsController::StopAllSoundSources();
}

}  // namespace tamo::Audio
