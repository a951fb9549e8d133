#pragma once

#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "game/audio/SoundsetCategory.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo {

// The sound port of a device: every sound game code plays goes through here. The device's
// game sound controller fills it in when it is created (Bind) and empties it when it goes
// away (Unbind). Until one is bound, or once its owner object is gone, a sound is skipped
// without a message, as for any missing optional singleton. One per device (a runtime
// service).
struct SoundPort {
  using PlayAt = std::function<void(Audio::SoundsetCategory category, const std::string& setName,
                                    engine::Vector3 position, int forceIndex)>;
  using PlayAtListener =
      std::function<void(Audio::SoundsetCategory category, const std::string& setName, int forceIndex)>;

  engine::ObjectRef owner;           // the controller; calls stop when it is destroyed
  PlayAt playSfxSound;               // a game sound at a position
  PlayAtListener playSfxAtListener;  // a game sound at the listener
  PlayAtListener playMenuSound;      // a menu sound

  static SoundPort& Of(engine::Runtime& runtime);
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
