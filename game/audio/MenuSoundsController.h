#pragma once

#include <string>
#include <vector>

#include "game/audio/AudioControllerBase.h"
#include "game/audio/SoundsetCategory.h"

namespace tamo::Audio {

// The audio controller of a menu scene: menu sounds through a pool of ten sources taken in
// turn, heard at the listener. It keeps the counted sounds honest by sweeping the sources
// that stopped every frame, and plays the device's sound port while it is current.
class MenuSoundsController : public AudioControllerBase {
 public:
  static constexpr int MAX_AMOUNT_PER_SET = 10;  // plays of one clip at once
  static constexpr int MAX_MENU_AUDIOSOURCES = 10;
  // No menu sound plays this soon after the controller was made: a scene is starting.
  static constexpr double SceneStartQuietSeconds = 0.5;

  std::vector<engine::Ref<engine::AudioSource>> _menuAudioSources;
  int _menuPlayIndex = 0;
  std::string _menuAudioSourceTemplate;  // template address; empty: plain sources
  std::vector<SoundSet> _uiSounds;
  float defaultMenuAudioSourceVolume = 1;
  double sceneStartTime = 0;  // unscaled seconds, when the controller was made
  // The record the controller's sound sets are read from when it is made; empty: none.
  std::string soundSets;

  static void PlayMenuSound(SoundsetCategory category, const std::string& setName, int forceIndex);
  // The first set of that name in the category's list, and one of its clips; none if either is missing.
  static Clip GetRandomSoundFromSet(SoundsetCategory category, const std::string& setName);
  static void StopAllSounds();

  // The set list of a category; a menu controller answers every category with its menu sounds.
  virtual std::vector<SoundSet>* GetSoundSetList(SoundsetCategory category);
  // The first set of that name in the category's list, or none (also for a set without clips).
  virtual SoundSet* GetSoundSet(SoundsetCategory category, const std::string& setName);
  virtual void StopAllSoundSources();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 protected:
  // A clip of the set that is not already playing MAX_AMOUNT_PER_SET times: up to one random
  // draw per clip, none after that many refusals.
  Clip ChooseClip(const SoundSet& set) const;
  // Fills the set lists from the record read when the controller is made.
  virtual void TakeSoundSets(struct SoundSetLists& lists);
  // Makes `count` copies of a template under the controller and keeps their sources.
  std::vector<engine::Ref<engine::AudioSource>> MakePool(const std::string& templateAddress, int count);
  static void StopPool(const std::vector<engine::Ref<engine::AudioSource>>& pool);
  void BindSoundPort();
};

}  // namespace tamo::Audio
