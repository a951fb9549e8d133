#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace tamo::engine {
class Random;
}

namespace tamo::Audio {

using Clip = std::shared_ptr<const engine::AudioClip>;

// A named list of clips that play as one sound: each play picks one of them.
class SoundSet {
 public:
  std::string _soundName;  // matched exactly, letter case included
  std::vector<Clip> _audioClips;
  bool _looping = false;  // kept as authored; sounds here never loop
  float _volume = 1;      // times the volume of the source it plays on

  const std::string& soundName() const { return _soundName; }
  const std::vector<Clip>& audioClips() const { return _audioClips; }
  bool looping() const { return _looping; }
  float volume() const { return _volume; }
  bool isValid() const { return !_audioClips.empty(); }

  // A clip chosen uniformly from the device's random source, or none for an empty set.
  Clip GetRandomClip(engine::Random& random) const;
};

}  // namespace tamo::Audio
