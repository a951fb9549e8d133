#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tamo::engine {

// A decoded sound: interleaved float samples in -1..1. Clips are shared and never change
// once made, so a source, a back end and a sound set can hold the same one.
struct AudioClip {
  std::string name;  // the content address it came from, for messages
  int sampleRate = 0;
  int channels = 0;
  std::vector<float> samples;

  std::size_t Frames() const {
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  }
  // Seconds it plays for.
  double Length() const { return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0; }
};

// Decodes a sound file held in memory (WAV, FLAC, Ogg: whatever libsndfile reads). Null, with a
// message naming `path`, for a file it cannot read or one without a single sample.
std::shared_ptr<const AudioClip> DecodeAudioClip(std::span<const std::uint8_t> bytes, const std::string& path,
                                                 std::string& error);

}  // namespace tamo::engine
