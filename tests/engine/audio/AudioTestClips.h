#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace tamo::engine::audiotest {

// A silent mono clip of the given length, made in code.
inline std::shared_ptr<const AudioClip> MakeClip(const std::string& name, double seconds, int rate = 1000) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = name;
  clip->sampleRate = rate;
  clip->channels = 1;
  clip->samples.assign(static_cast<std::size_t>(seconds * rate), 0.f);
  return clip;
}

}  // namespace tamo::engine::audiotest
