#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/net/SnapshotMessage.h"

namespace tamo::engine {

// The server's record of what one client has of the moving objects, so each snapshot
// carries only what changed since the client's acknowledged state. A part (position or
// rotation) goes out while it differs from the acknowledged one, and also while a snapshot
// that carried it is unacknowledged: that snapshot may have arrived and left the client
// with a value the server does not know it has.
class SnapshotHistory {
 public:
  // A transform: its object and its index among the object's networked behaviours.
  using Key = std::pair<std::uint32_t, std::uint8_t>;

  // A send tick begins: entries of transforms left out of the last one are marked resumed.
  void BeginTick() { ++_tick; }
  // The client has this pose of the transform: it was sent with the object's spawn.
  void SetBaseline(Key key, const SnapshotPose& pose);
  // Whether the transform is due this tick when it goes every `ticks` send ticks. Network
  // ids spread transforms of one rate over the ticks, so each snapshot carries a share.
  bool Due(Key key, std::uint32_t ticks) const { return ticks <= 1 || (_tick + key.first) % ticks == 0; }
  // The entry this client needs for the transform now, or nothing when it has the pose;
  // `ticks` is how many send ticks apart it goes now.
  std::optional<SnapshotEntry> EntryFor(Key key, const SnapshotPose& pose, std::uint8_t teleports,
                                        std::uint32_t ticks = 1) const;
  // Records a snapshot about to go out; returns its sequence number.
  std::uint32_t Record(const std::vector<SnapshotEntry>& entries);
  // The client has the snapshot: what it carried is now the client's known state.
  void Acknowledge(std::uint32_t sequence);
  void Forget(std::uint32_t netId);

  std::size_t Unacknowledged() const { return _sent.size(); }

 private:
  struct Known {
    SnapshotPose pose;  // acknowledged
    std::uint32_t positionAcked = 0, rotationAcked = 0;
    std::uint32_t positionSent = 0, rotationSent = 0;
    std::uint64_t lastTick = 0;   // the send tick that last included it
    std::uint32_t lastTicks = 1;  // how many ticks apart it went then
  };
  struct Sent {
    std::uint32_t sequence;
    std::vector<SnapshotEntry> entries;
  };
  // Snapshots older than this many are taken as lost; what they carried goes out again.
  static constexpr std::size_t kMaxUnacknowledged = 64;

  std::map<Key, Known> _known;
  std::deque<Sent> _sent;
  std::uint32_t _sequence = 0;
  std::uint64_t _tick = 0;
};

}  // namespace tamo::engine
