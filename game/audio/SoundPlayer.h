#pragma once

#include <cstdint>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "game/audio/SoundsetCategory.h"

namespace tamo::Audio {

enum class SoundType : std::int32_t { SFX_SOUND = 0, MENU_SOUND = 1 };

// Lets an authored object or a UI control play a named sound set: through the scene's
// controller (at the object, or at the listener), or on a source of its own.
class SoundPlayer : public engine::Behaviour {
 public:
  SoundType _soundType = SoundType::MENU_SOUND;
  SoundsetCategory _category = SoundsetCategory::ATTACK;
  std::string _audioSetName;
  bool _onStart = false;
  bool _playOnEnable = false;
  bool _playInAudioListenerPosition = false;
  engine::Ref<engine::AudioSource> linkedAudioSource;

  void PlaySound() { PlaySound(_audioSetName); }
  void PlayMenuSound() { PlayMenuSound(_audioSetName); }
  virtual void PlaySound(const std::string& audioSetName);
  void PlayMenuSound(const std::string& audioSetName);

  void OnEnable() override;
  void Start() override;

 private:
  void PlayAuthored();
  // A random clip of the set, once, over whatever the linked source plays.
  void PlayOnLinkedSource(const std::string& audioSetName);
};

}  // namespace tamo::Audio
