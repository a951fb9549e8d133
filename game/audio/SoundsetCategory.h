#pragma once

#include <cstdint>

namespace tamo::Audio {

// The kinds of sound sets; the value travels on the wire as a packed int.
enum class SoundsetCategory : std::int32_t {
  ATTACK = 0,
  UI_SOUNDS = 1,
  PLAYER_VOICES = 2,
  ENEMY_VOICES = 3,
  FOOTSTEPS = 4,
  EXPLOSIONS = 5,
  IMPACTS = 6,
  ABILITY = 7,
};

}  // namespace tamo::Audio
