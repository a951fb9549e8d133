#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

namespace tamo::engine {
class Runtime;
}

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

namespace tamo {

// Where the match's sound broadcasts end up on a device: the device's game sound
// controller fills this in when it is created (Bind) and empties it when it goes away
// (Unbind). Until one is bound, or once its owner object is gone, a relayed sound is
// skipped without a message, as for any missing optional singleton. One per device (a
// runtime service).
struct MatchSoundSink {
  using PlayAt = std::function<void(Audio::SoundsetCategory category, const std::string& setName,
                                    engine::Vector3 position, int forceIndex)>;
  using PlayAtListener =
      std::function<void(Audio::SoundsetCategory category, const std::string& setName, int forceIndex)>;

  engine::ObjectRef owner;           // the controller; calls stop when it is destroyed
  PlayAt playSfxSound;               // a game sound at a position
  PlayAtListener playSfxAtListener;  // a game sound at the listener
  PlayAtListener playMenuSound;      // a menu sound

  static MatchSoundSink& Of(engine::Runtime& runtime);
  // Hooks the device's controller; `owner` is the object whose life bounds the calls.
  static void Bind(engine::Runtime& runtime, engine::Object& owner, PlayAt sfx, PlayAtListener atListener,
                   PlayAtListener menu);
  // Unhooks, if `owner` is the one bound.
  static void Unbind(engine::Runtime& runtime, const engine::Object& owner);

  bool IsBound() const { return owner.IsAlive(); }
  // Each plays through the bound controller, or does nothing.
  void PlaySfxSound(Audio::SoundsetCategory category, const std::string& setName, engine::Vector3 position,
                    int forceIndex) const {
    if (IsBound() && playSfxSound) playSfxSound(category, setName, position, forceIndex);
  }
  void PlaySfxSoundAtListener(Audio::SoundsetCategory category, const std::string& setName,
                              int forceIndex) const {
    if (IsBound() && playSfxAtListener) playSfxAtListener(category, setName, forceIndex);
  }
  void PlayMenuSound(Audio::SoundsetCategory category, const std::string& setName, int forceIndex) const {
    if (IsBound() && playMenuSound) playMenuSound(category, setName, forceIndex);
  }
};

}  // namespace tamo
