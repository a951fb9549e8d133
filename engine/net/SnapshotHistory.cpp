/*
 * Works out what one client still lacks by comparing each pose with the last one acknowledged.
 * Record numbers a snapshot and keeps its entries, Acknowledge finds them by that number and
 * advances the known pose, and EntryFor measures the next pose against it. BeginTick has to come
 * before a tick's entries, since both EntryFor and Record use the current tick.
 */
#include "engine/net/SnapshotHistory.h"

#include <algorithm>

namespace tamo::engine {

// With _sequence at 7, acknowledging 7 or earlier fails the sequence tests in Acknowledge, while 8
// passes.
void SnapshotHistory::SetBaseline(Key key, const SnapshotPose& pose) {
  // Snapshots from before this spawn no longer say anything about what the client has.
  _known[key] = Known{pose, _sequence, _sequence, 0, 0, 0};
}

std::optional<SnapshotEntry> SnapshotHistory::EntryFor(Key key, const SnapshotPose& pose,
                                                       std::uint8_t teleports, std::uint32_t ticks) const {
  SnapshotEntry entry;
  entry.netId = key.first;
  entry.component = key.second;
  entry.teleports = teleports;
  entry.pose = pose;
  auto it = _known.find(key);
  if (it == _known.end()) {
    entry.hasPosition = entry.hasRotation = true;
    return entry;
  }
  const Known& known = it->second;
  // An object that moves in snapshot 5 and then returns matches the acknowledged pose again, yet a
  // sent 5 above an acknowledged 4 still sends it.
  entry.hasPosition = !pose.SamePosition(known.pose) || known.positionSent > known.positionAcked;
  entry.hasRotation = !pose.SameRotation(known.pose) || known.rotationSent > known.rotationAcked;
  if (!entry.hasPosition && !entry.hasRotation) return std::nullopt;
  // Left out of a tick it was due in: it rested. A change of rate moves its ticks, so the
  // longer of the two spacings counts.
  entry.resumed = known.lastTick + std::max(ticks, known.lastTicks) < _tick;
  return entry;
}

std::uint32_t SnapshotHistory::Record(const std::vector<SnapshotEntry>& entries) {
  std::uint32_t sequence = ++_sequence;
  for (const SnapshotEntry& entry : entries) {
    // A transform without a baseline starts at acknowledged 0, so both parts keep going out until
    // an acknowledgement arrives.
    Known& known = _known.try_emplace({entry.netId, entry.component}).first->second;
    if (entry.hasPosition) known.positionSent = sequence;
    if (entry.hasRotation) known.rotationSent = sequence;
    // EntryFor measures rest from here: last sent at tick 10 with a spacing of 2, an entry at tick
    // 12 is not resumed, one at 14 is.
    known.lastTick = _tick;
    known.lastTicks = entry.ticks;
  }
  _sent.push_back({sequence, entries});
  if (_sent.size() > kMaxUnacknowledged) _sent.pop_front();
  return sequence;
}

void SnapshotHistory::Acknowledge(std::uint32_t sequence) {
  auto it =
      std::find_if(_sent.begin(), _sent.end(), [&](const Sent& sent) { return sent.sequence == sequence; });
  if (it == _sent.end()) return;  // unknown, or older than one already acknowledged
  for (const SnapshotEntry& entry : it->entries) {
    auto known = _known.find({entry.netId, entry.component});
    if (known == _known.end()) continue;  // gone since
    Known& state = known->second;
    if (entry.hasPosition && sequence > state.positionAcked) {
      state.positionAcked = sequence;
      state.pose.x = entry.pose.x;
      state.pose.z = entry.pose.z;
      state.pose.y = entry.pose.y;
      state.pose.exactPosition = entry.pose.exactPosition;
      state.pose.position = entry.pose.position;
    }
    if (entry.hasRotation && sequence > state.rotationAcked) {
      state.rotationAcked = sequence;
      state.pose.heading = entry.pose.heading;
      state.pose.fullRotation = entry.pose.fullRotation;
      state.pose.rotation = entry.pose.rotation;
    }
  }
  // Earlier snapshots go too; a part that only they carried stays unacknowledged and is sent
  // again.
  _sent.erase(_sent.begin(), it + 1);
}

void SnapshotHistory::Forget(std::uint32_t netId) {
  auto first = _known.lower_bound({netId, 0});
  auto last = first;
  while (last != _known.end() && last->first.first == netId) ++last;
  _known.erase(first, last);
}

}  // namespace tamo::engine
