#pragma once

#include <string>
#include <vector>

#include "game/audio/SoundSet.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo::Audio {

// The sound sets of a scene's controller, one list per kind, as a record file holds them:
//   {"_uiSounds": [{"_soundName": "click", "_audioClips": ["audio/clips/click.wav"], "_volume": 0.8}],
//    "_attackSounds": [...], ...}
// Every list may be left out. A clip that is missing or cannot be decoded is logged with its
// path and left out of its set; the rest of the set still plays.
struct SoundSetLists {
  std::vector<SoundSet> _attackSounds;
  std::vector<SoundSet> _uiSounds;
  std::vector<SoundSet> _playerVoices;
  std::vector<SoundSet> _enemyVoices;
  std::vector<SoundSet> _footstepSounds;
  std::vector<SoundSet> _explosionSounds;
  std::vector<SoundSet> _impactSounds;
  std::vector<SoundSet> _abilitySounds;

  // Reads the record at `address` of the device's content; false, with the file and the JSON
  // path logged, when the record itself is bad (nothing is read then).
  static bool Load(engine::Runtime& runtime, const std::string& address, SoundSetLists& out);
};

}  // namespace tamo::Audio
