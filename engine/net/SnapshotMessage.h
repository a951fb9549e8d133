#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetMessages.h"

namespace tamo::engine {

// Where a networked transform is, in the compact form snapshots carry. On the ground plane
// x and z are 16 bits each over the world extent and the heading is 16 bits of a turn
// around the up axis; a height other than 0, a position outside the extent or a rotation
// that is not a pure heading travel as full floats, so no position is ever clamped.
struct SnapshotPose {
  // The rooms are 20 m across and lie side by side along x up to about 385 m from the origin:
  // this takes them all, at 15.6 mm a step.
  static constexpr float kWorldExtent = 512.f;
  static constexpr float kPositionStep = 2 * kWorldExtent / 65535.f;
  static constexpr float kHeadingStep = 360.f / 65536.f;  // degrees

  std::uint16_t x = 0, z = 0;
  float y = 0;
  bool exactPosition = false;  // outside the extent: `position` carries it
  Vector3 position;
  std::uint16_t heading = 0;
  bool fullRotation = false;  // tilted off the ground plane: `rotation` carries it
  Quaternion rotation;

  static SnapshotPose From(Vector3 position, Quaternion rotation);
  Vector3 Position() const;
  Quaternion Rotation() const;
  bool SamePosition(const SnapshotPose& other) const;
  bool SameRotation(const SnapshotPose& other) const;
};

// One transform in a snapshot: the parts that changed since the client's acknowledged
// state. On the wire the network id goes as the difference to the entry before (entries
// are in id order) with three flag bits below it, so a typical entry costs one byte plus
// its coordinates.
struct SnapshotEntry {
  std::uint32_t netId = 0;
  std::uint8_t component = 0;
  std::uint8_t teleports = 0;
  bool hasPosition = false;
  bool hasRotation = false;
  SnapshotPose pose;
  // It rested (left out of the tick before): the client holds it still until one send
  // interval before this snapshot instead of creeping towards it from where it stopped.
  bool resumed = false;
  // The client gets it at the far rate (it is away from the client's player), so shows it
  // further behind.
  bool far = false;
  // Server only, not sent: how many send ticks apart it goes to this client now.
  std::uint32_t ticks = 1;
};

// Server -> client, unreliable: the moving objects of one send tick, with one timestamp.
// The client acknowledges its sequence so that the next snapshots leave out what it has.
struct SnapshotMessage {
  static constexpr MessageKind kKind = MessageKind::Snapshot;
  static constexpr std::size_t kMaxEntries = 4096;
  std::uint32_t sequence = 0;
  double time = 0;
  std::vector<SnapshotEntry> entries;

  template <class S>
  bool Serialize(S& s) {
    std::uint32_t count = static_cast<std::uint32_t>(entries.size());
    if (!s.Packed(sequence) || !s.Double(time) || !s.Packed(count)) return false;
    if (count > kMaxEntries) return s.Fail("too many snapshot entries");
    if constexpr (S::IsReading) entries.resize(count);
    std::uint32_t previous = 0;
    for (SnapshotEntry& entry : entries) {
      if (!SerializeEntry(s, entry, previous)) return false;
      previous = entry.netId;
    }
    return true;
  }

 private:
  enum Flags : std::uint8_t { kPosition = 1, kRotation = 2, kExtended = 4 };
  enum Extended : std::uint8_t {
    kComponent = 1,
    kTeleports = 2,
    kHeight = 4,
    kExact = 8,
    kFull = 16,
    kResumed = 32,
    kFar = 64
  };

  template <class S>
  static bool SerializeEntry(S& s, SnapshotEntry& entry, std::uint32_t previous) {
    SnapshotPose& pose = entry.pose;
    std::uint8_t extended = 0;
    if constexpr (S::IsWriting) {
      if (entry.component) extended |= kComponent;
      if (entry.teleports) extended |= kTeleports;
      if (entry.hasPosition && !pose.exactPosition && pose.y != 0) extended |= kHeight;
      if (entry.hasPosition && pose.exactPosition) extended |= kExact;
      if (entry.hasRotation && pose.fullRotation) extended |= kFull;
      if (entry.resumed) extended |= kResumed;
      if (entry.far) extended |= kFar;
    }
    std::uint64_t head = (std::uint64_t{entry.netId - previous} << 3) | (entry.hasPosition ? kPosition : 0) |
                         (entry.hasRotation ? kRotation : 0) | (extended ? kExtended : 0);
    if (!s.Packed(head)) return false;
    if constexpr (S::IsReading) {
      std::uint64_t id = previous + (head >> 3);
      if (id > 0xffffffffu) return s.Fail("snapshot network id out of range");
      entry.netId = static_cast<std::uint32_t>(id);
      entry.hasPosition = head & kPosition;
      entry.hasRotation = head & kRotation;
      if (entry.netId == 0) return s.Fail("network id 0");
    }
    if ((head & kExtended) && !s.Byte(extended)) return false;
    if constexpr (S::IsReading) {
      if ((head & kExtended) && extended == 0) return s.Fail("empty snapshot extension");
      if (extended & ~(kComponent | kTeleports | kHeight | kExact | kFull | kResumed | kFar))
        return s.Fail("unknown snapshot extension");
      if (((extended & (kHeight | kExact)) && !entry.hasPosition) ||
          ((extended & kFull) && !entry.hasRotation))
        return s.Fail("snapshot extension for a part that is not there");
      pose.exactPosition = extended & kExact;
      pose.fullRotation = extended & kFull;
      entry.resumed = extended & kResumed;
      entry.far = extended & kFar;
    }
    if ((extended & kComponent) && !s.Byte(entry.component)) return false;
    if ((extended & kTeleports) && !s.Byte(entry.teleports)) return false;
    if (entry.hasPosition) {
      if (pose.exactPosition) {
        if (!SerializeValue(s, pose.position)) return false;
      } else if (!s.UInt16(pose.x) || !s.UInt16(pose.z) || ((extended & kHeight) && !s.Float(pose.y))) {
        return false;
      }
    }
    if (entry.hasRotation) {
      if (pose.fullRotation) return SerializeValue(s, pose.rotation);
      return s.UInt16(pose.heading);
    }
    return true;
  }
};

// Client -> server, unreliable: a snapshot arrived and every object in it was applied.
struct SnapshotAckMessage {
  static constexpr MessageKind kKind = MessageKind::SnapshotAck;
  std::uint32_t sequence = 0;
  template <class S>
  bool Serialize(S& s) {
    return s.Packed(sequence);
  }
};

}  // namespace tamo::engine
