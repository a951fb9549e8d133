#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetMessages.h"

namespace tamo::engine {

// Where an object of the compact form starts: on the ground plane (y = 0) within the
// snapshots' world extent, facing along a heading. x and z are 16 bits each over the extent
// (15.6 mm a step), the heading 16 bits of a turn (0.0055 degrees a step).
struct CompactPose {
  std::uint16_t x = 0, z = 0, heading = 0;

  // Nothing for a start that does not fit: raised off the ground, outside the extent, tilted.
  static std::optional<CompactPose> From(Vector3 position, Quaternion rotation);
  Vector3 Position() const;
  Quaternion Rotation() const;
};

struct CompactSpawn {
  std::uint32_t netId = 0;
  std::uint32_t templateIndex = 0;  // into the connection's table of templates
  CompactPose pose;
};

// Templates one connection's table may hold. A compact object of a template beyond it is
// spawned in the full form instead.
inline constexpr std::size_t kMaxCompactTemplates = 256;

// Server -> client, reliable, on the spawns' channel: the compact objects that appeared and
// went for one client since the last batch. First the templates new to the connection's table
// (each gets the next index), then the spawns and the removals, each in ascending network id
// order with ids sent as differences to the one before.
// Spawns: their count, then (when there are any) the corner of their box on the ground grid
// and the bits an offset from it takes, then runs of consecutive ids of one template (the
// difference to the run before with the table index below it, and the run's length less
// one), then each spawn's x and z offsets and its heading (16 bits) packed as bits. Bullets
// fired together are a run, and a room 20 m across takes 12 bits an offset: 5 bytes a spawn.
// Removals go as runs of consecutive ids (bullets fired together end together): the
// difference with a run flag below it, and the run's length when it is longer than one.
struct CompactSpawnsMessage {
  static constexpr MessageKind kKind = MessageKind::CompactSpawns;
  static constexpr std::size_t kMaxEntries = 8192;
  std::vector<std::string> newTemplates;
  std::vector<CompactSpawn> spawns;
  std::vector<std::uint32_t> removals;

  template <class S>
  bool Serialize(S& s) {
    std::uint32_t templates = static_cast<std::uint32_t>(newTemplates.size());
    if (!s.Packed(templates)) return false;
    if (templates > kMaxCompactTemplates) return s.Fail("too many new templates");
    if constexpr (S::IsReading) newTemplates.resize(templates);
    for (std::string& assetId : newTemplates) {
      if (!s.String(assetId, kMaxAssetId)) return false;
      if (assetId.empty()) return s.Fail("an empty template asset id");
    }
    std::uint32_t count = static_cast<std::uint32_t>(spawns.size());
    if (!s.Packed(count)) return false;
    if (count > kMaxEntries) return s.Fail("too many compact spawns");
    if (count && !SerializeSpawns(s, count)) return false;
    if (!SerializeRemovals(s)) return false;
    if (spawns.empty() && removals.empty()) return s.Fail("a batch without spawns or removals");
    return true;
  }

 private:
  // Table indices below this go in the run's packed integer; this value says a packed rest follows.
  static constexpr std::uint32_t kInlineIndices = 7;

  // The corner, the offsets' bits and the runs; the poses as bits (CompactSpawnMessage.cpp).
  bool WriteSpawns(NetWriter& s) const;
  bool ReadSpawns(NetReader& s, std::uint32_t count);
  bool SerializeSpawns(NetWriter& s, std::uint32_t) { return WriteSpawns(s); }
  bool SerializeSpawns(NetReader& s, std::uint32_t count) { return ReadSpawns(s, count); }

  template <class S>
  static bool NextId(S& s, std::uint32_t previous, std::uint64_t delta, std::uint32_t& netId) {
    if constexpr (S::IsReading) {
      if (delta == 0) return s.Fail("network ids not in ascending order");
      if (previous + delta > 0xffffffffu) return s.Fail("network id out of range");
      netId = static_cast<std::uint32_t>(previous + delta);
    }
    return true;
  }

  template <class S>
  bool SerializeRemovals(S& s) {
    std::uint32_t count = static_cast<std::uint32_t>(removals.size());
    if (!s.Packed(count)) return false;
    if (count > kMaxEntries) return s.Fail("too many compact removals");
    if constexpr (S::IsReading) removals.reserve(count);
    std::uint32_t previous = 0;
    for (std::size_t done = 0; done < count;) {
      std::uint32_t run = 1;
      if constexpr (S::IsWriting)
        while (done + run < count && removals[done + run] == removals[done] + run) ++run;
      std::uint64_t head = (std::uint64_t{(S::IsWriting ? removals[done] : 0u) - previous} << 1) | (run > 1);
      std::uint32_t first = 0;
      if (!s.Packed(head) || !NextId(s, previous, head >> 1, first)) return false;
      std::uint32_t longer = run - 2;  // a run flagged is at least two long
      if ((head & 1) && !s.Packed(longer)) return false;
      if constexpr (S::IsReading) {
        run = 1;
        if (head & 1) {
          if (longer > count) return s.Fail("a run of removals past their count");
          run = longer + 2;
        }
        if (run > count - done) return s.Fail("a run of removals past their count");
        if (std::uint64_t{first} + run - 1 > 0xffffffffu) return s.Fail("network id out of range");
        for (std::uint32_t k = 0; k < run; ++k) removals.push_back(first + k);
      }
      done += run;
      previous = removals[done - 1];
    }
    return true;
  }
};

}  // namespace tamo::engine
