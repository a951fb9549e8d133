#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/net/NetStream.h"

namespace tamo::engine {

// One object's changes of a send tick: a State body (its network id, then its members),
// and where the part after the id starts.
struct StateDelta {
  std::uint32_t netId = 0;
  NetWriter bytes;
  std::size_t tail = 0;
  std::span<const std::uint8_t> Tail() const { return std::span(bytes.Bytes()).subspan(tail); }
};

// The body of a States message (after the kind): a packed count, then the objects in
// ascending network id order. An object whose changes are byte for byte those of an earlier
// one in the batch (a swarm sent after the same player) goes as a repeat: a packed head
// holding the id's difference to the entry before with a low bit set, then the number of the
// earlier written entry it repeats. Any other object goes as a packed head of its body's
// length with the low bit clear, then the body.
void WriteStatesBatch(NetWriter& message, std::span<const StateDelta* const> deltas);

// A States body read whole, before anything applies; repeats point at their written entry.
struct StatesBatch {
  // What one object's repeated changes may add up to: a small message must not make the
  // client read megabytes.
  static constexpr std::size_t kMaxRepeatedBytes = 256 * 1024;
  struct Entry {
    std::uint32_t netId = 0;
    std::size_t written = 0;  // index into `bodies`
    bool repeat = false;
  };
  std::vector<std::vector<std::uint8_t>> bodies;  // written entries: whole State bodies
  std::vector<std::size_t> tails;                 // where each written body's members start
  std::vector<Entry> entries;

  bool Read(NetReader& reader);
};

}  // namespace tamo::engine
