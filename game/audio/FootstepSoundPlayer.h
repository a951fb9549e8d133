#pragma once

#include <string>

#include "game/audio/SoundPlayer.h"

namespace tamo {
class PlayerController;
}

namespace tamo::Audio {

// The footsteps of the device's own player, at most one every _minPlayInterval seconds of
// unscaled time and only while it moves; the walk animation's events call it.
class FootstepSoundPlayer : public SoundPlayer {
 public:
  float _minPlayInterval = 0.2f;
  double _lastPlayTime = 0;
  engine::Ref<PlayerController> _myPlayerController;

  void PlayFootStepSound() { PlayFootStepSound(_audioSetName); }
  void PlayFootStepSound(const std::string& audioSetName);

  void Awake() override;
};

}  // namespace tamo::Audio
