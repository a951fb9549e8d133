/*
 * Decodes a sound file held in memory into interleaved float samples. DecodeAudioClip gives
 * libsndfile a table of callbacks over a byte span, checks the frame count from the header before
 * allocating, and rejects a result without samples. The callbacks share one MemoryFile, which
 * holds the read position and lives on that call's stack, so the handle is closed before the call
 * returns.
 */
#include "engine/audio/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace tamo::engine {

namespace {

// libsndfile reads through these callbacks from a byte span, so clips come through the
// content loader like every other file.
struct MemoryFile {
  std::span<const std::uint8_t> bytes;
  sf_count_t at = 0;
};

sf_count_t Length(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
  auto& file = *static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(file.bytes.size());
  sf_count_t to = offset;
  if (whence == SEEK_CUR) to = file.at + offset;
  if (whence == SEEK_END) to = size + offset;
  // Keeps the position within 0..size, which Read relies on for its subtraction: 10 bytes before
  // the end of a 4-byte file gives -6 and lands at 0.
  file.at = std::clamp<sf_count_t>(to, 0, size);
  return file.at;
}

sf_count_t Read(void* out, sf_count_t count, void* user) {
  auto& file = *static_cast<MemoryFile*>(user);
  const auto size = static_cast<sf_count_t>(file.bytes.size());
  // A read near the end is cut short: 100 bytes asked at position 90 of 96 gives 6, and the next
  // read gives 0.
  const sf_count_t n = std::clamp<sf_count_t>(count, 0, size - file.at);
  if (n > 0) std::memcpy(out, file.bytes.data() + file.at, static_cast<std::size_t>(n));
  file.at += n;
  return n;
}

sf_count_t Write(const void*, sf_count_t, void*) { return 0; }

sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->at; }

}  // namespace

std::shared_ptr<const AudioClip> DecodeAudioClip(std::span<const std::uint8_t> bytes, const std::string& path,
                                                 std::string& error) {
  MemoryFile file{bytes};
  SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
  SF_INFO info{};
  SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (!sound) {
    error = path + ": not a sound file that can be read (" + sf_strerror(nullptr) + ")";
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->name = path;
  clip->sampleRate = info.samplerate;
  clip->channels = info.channels;
  // A header may promise more frames than the file holds: keep what was actually read.
  if (info.frames > 0 && info.channels > 0 && info.frames < (sf_count_t{1} << 31) / info.channels) {
    // The product cannot overflow here: the test above keeps it below 2^31 samples, so a stereo
    // file must have fewer than 1073741824 frames.
    clip->samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    const sf_count_t got = sf_readf_float(sound, clip->samples.data(), info.frames);
    clip->samples.resize(static_cast<std::size_t>(std::max<sf_count_t>(got, 0) * info.channels));
  }
  sf_close(sound);
  // Also catches a header whose counts failed the test above, since its samples were never filled.
  if (clip->sampleRate <= 0 || clip->channels <= 0 || clip->samples.empty()) {
    error = path + ": the sound file holds no samples";
    return nullptr;
  }
  return clip;
}

}  // namespace tamo::engine
