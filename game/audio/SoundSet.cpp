/*
 * Draws one clip by index; an empty set returns null before there is any draw.
 */
#include "game/audio/SoundSet.h"

#include "engine/core/Random.h"

namespace tamo::Audio {

Clip SoundSet::GetRandomClip(engine::Random& random) const {
  if (_audioClips.empty()) return nullptr;
  return _audioClips[static_cast<std::size_t>(random.Range(0, static_cast<int>(_audioClips.size())))];
}

}  // namespace tamo::Audio
