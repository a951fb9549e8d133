/*
 * Turns a batch's spawns into bytes and back, and converts start poses to and from the snapshots'
 * grid. WriteSpawns sends a header with the box corner and offset width, then the runs of ids,
 * then the poses as one bit stream. ReadSpawns follows the same order, first filling in ids and
 * template indices and then the poses, and refuses values that break the format's limits.
 */
#include "engine/net/CompactSpawnMessage.h"

#include <algorithm>
#include <bit>

#include "engine/net/SnapshotMessage.h"

namespace tamo::engine {

namespace {

constexpr int kHeadingBits = 16;

// Values of a few bits each, low bits first, in whole bytes: they gather in a word that goes
// out a byte at a time.
class BitWriter {
 public:
  explicit BitWriter(std::size_t bytesExpected) { bytes.reserve(bytesExpected); }
  // `bits` at most 32.
  void Put(std::uint32_t value, int bits) {
    const std::uint64_t mask = bits >= 32 ? 0xffffffffu : (std::uint64_t{1} << bits) - 1;
    // Fewer than 8 bits are left over between calls, so 32 more fit the 64-bit word with room to
    // spare.
    _word |= (value & mask) << _pending;
    _pending += bits;
    for (; _pending >= 8; _pending -= 8, _word >>= 8) bytes.push_back(static_cast<std::uint8_t>(_word));
  }
  // The last, partly filled byte.
  void Finish() {
    if (_pending > 0) bytes.push_back(static_cast<std::uint8_t>(_word));
    _word = 0;
    _pending = 0;
  }
  std::vector<std::uint8_t> bytes;

 private:
  std::uint64_t _word = 0;
  int _pending = 0;
};

class BitReader {
 public:
  explicit BitReader(const std::vector<std::uint8_t>& bytes) : _bytes(bytes) {}
  // Mirrors BitWriter, lowest bit first. It does not check for the end, so the buffer must hold
  // all the bits asked for; 0 bits give 0.
  std::uint32_t Get(int bits) {
    std::uint32_t value = 0;
    for (int i = 0; i < bits; ++i, ++_bit)
      if (_bytes[_bit / 8] >> (_bit % 8) & 1) value |= 1u << i;
    return value;
  }

 private:
  const std::vector<std::uint8_t>& _bytes;
  std::size_t _bit = 0;
};

// Rounded up to whole bytes: 3 spawns with 5-bit offsets take 3 * 26 = 78 bits, so 10 bytes.
std::uint64_t BitBytes(std::uint32_t count, int offsetBits) {
  return (std::uint64_t{count} * (2 * offsetBits + kHeadingBits) + 7) / 8;
}

}  // namespace

// Needs at least one spawn, which Serialize ensures, and ascending ids, which CompactOutbox::Take
// provides.
bool CompactSpawnsMessage::WriteSpawns(NetWriter& s) const {
  std::uint16_t x0 = 0xffff, z0 = 0xffff, x1 = 0, z1 = 0;
  for (const CompactSpawn& spawn : spawns) {
    x0 = std::min(x0, spawn.pose.x), z0 = std::min(z0, spawn.pose.z);
    x1 = std::max(x1, spawn.pose.x), z1 = std::max(z1, spawn.pose.z);
  }
  // The wider side sets the width for both axes: a span of 1279 steps takes 11 bits. If all spawns
  // share one spot the width is 0 and only headings are packed.
  std::uint8_t bits = static_cast<std::uint8_t>(std::bit_width(std::max<unsigned>(x1 - x0, z1 - z0)));
  s.UInt16(x0);
  s.UInt16(z0);
  s.Byte(bits);
  // Runs of consecutive ids of one template.
  std::vector<std::pair<std::size_t, std::uint32_t>> runs;  // first spawn, length
  // Ids 10, 11, 12 of template 2 followed by 20 of template 9 give the runs (0, 3) and (3, 1).
  for (std::size_t i = 0; i < spawns.size(); ++i) {
    if (!runs.empty()) {
      const CompactSpawn& first = spawns[runs.back().first];
      if (spawns[i].templateIndex == first.templateIndex &&
          spawns[i].netId == first.netId + runs.back().second) {
        ++runs.back().second;
        continue;
      }
    }
    runs.emplace_back(i, 1);
  }
  std::uint32_t runCount = static_cast<std::uint32_t>(runs.size());
  s.Packed(runCount);
  std::uint32_t previous = 0;
  for (auto [first, length] : runs) {
    const CompactSpawn& spawn = spawns[first];
    // In that example the first head is 10 << 3 | 2 = 82. The second is 8 << 3 | 7 = 71, with 2
    // following as the rest of index 9.
    std::uint64_t head =
        (std::uint64_t{spawn.netId - previous} << 3) | std::min(spawn.templateIndex, kInlineIndices);
    s.Packed(head);
    std::uint32_t beyond = spawn.templateIndex - kInlineIndices;
    if (spawn.templateIndex >= kInlineIndices) s.Packed(beyond);
    std::uint32_t longer = length - 1;
    s.Packed(longer);
    // Differences count from the run's last id, so ascending ids never give 0, which NextId
    // refuses.
    previous = spawn.netId + length - 1;
  }
  BitWriter poses(BitBytes(static_cast<std::uint32_t>(spawns.size()), bits));
  for (const CompactSpawn& spawn : spawns) {
    poses.Put(spawn.pose.x - x0, bits);
    poses.Put(spawn.pose.z - z0, bits);
    poses.Put(spawn.pose.heading, kHeadingBits);
  }
  poses.Finish();
  s.Append(poses.bytes);
  return true;
}

// Serialize has already held `count` between 1 and kMaxEntries, which bounds the reserve below.
bool CompactSpawnsMessage::ReadSpawns(NetReader& s, std::uint32_t count) {
  std::uint16_t x0 = 0, z0 = 0;
  std::uint8_t bits = 0;
  std::uint32_t runCount = 0;
  if (!s.UInt16(x0) || !s.UInt16(z0) || !s.Byte(bits) || !s.Packed(runCount)) return false;
  if (bits > 16) return s.Fail("compact offsets wider than 16 bits");
  if (runCount == 0 || runCount > count) return s.Fail("compact spawn runs that do not add up to the spawns");
  spawns.reserve(count);
  std::uint32_t previous = 0;
  for (std::uint32_t r = 0; r < runCount; ++r) {
    std::uint64_t head = 0;
    std::uint32_t first = 0, index = 0, longer = 0;
    if (!s.Packed(head) || !NextId(s, previous, head >> 3, first)) return false;
    index = static_cast<std::uint32_t>(head & 7);
    if (index == kInlineIndices) {
      std::uint32_t beyond = 0;
      if (!s.Packed(beyond)) return false;
      // Checked before the addition, so the index ends at 255 at most and cannot wrap.
      if (beyond >= kMaxCompactTemplates - kInlineIndices) return s.Fail("template index out of range");
      index += beyond;
    }
    if (!s.Packed(longer)) return false;
    // `longer` is the length less one, so it must stay below the room left; with no room left even
    // a run of one is refused.
    if (longer >= count - spawns.size()) return s.Fail("compact spawn runs that do not add up to the spawns");
    if (std::uint64_t{first} + longer > 0xffffffffu) return s.Fail("network id out of range");
    for (std::uint32_t k = 0; k <= longer; ++k) spawns.push_back({first + k, index, {}});
    previous = first + longer;
  }
  if (spawns.size() != count) return s.Fail("compact spawn runs that do not add up to the spawns");
  std::vector<std::uint8_t> packed;
  // BitReader relies on this exact size, so the bytes must be read in full before any pose is
  // unpacked.
  if (!s.Raw(packed, BitBytes(count, bits))) return false;
  BitReader poses(packed);
  for (CompactSpawn& spawn : spawns) {
    // The declarators are evaluated in order, so x's bits are taken before z's, as they were
    // written.
    const std::uint32_t x = x0 + poses.Get(bits), z = z0 + poses.Get(bits);
    if (x > 0xffff || z > 0xffff) return s.Fail("compact start beyond the extent");
    spawn.pose = {static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(z),
                  static_cast<std::uint16_t>(poses.Get(kHeadingBits))};
  }
  return true;
}

// The same grid as the snapshots', so an object that later moves starts from what they send.
std::optional<CompactPose> CompactPose::From(Vector3 position, Quaternion rotation) {
  // A pose that needs the snapshots' exact position or full rotation has no place in these three
  // fields.
  SnapshotPose pose = SnapshotPose::From(position, rotation);
  if (pose.exactPosition || pose.fullRotation || pose.y != 0) return std::nullopt;
  return CompactPose{pose.x, pose.z, pose.heading};
}

Vector3 CompactPose::Position() const {
  SnapshotPose pose;
  pose.x = x;
  pose.z = z;
  return pose.Position();
}

Quaternion CompactPose::Rotation() const {
  SnapshotPose pose;
  pose.heading = heading;
  return pose.Rotation();
}

}  // namespace tamo::engine
