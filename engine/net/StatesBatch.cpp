/*
 * Packs one tick's object changes into a single message and unpacks them, replacing repeated
 * member bytes with a reference to an earlier entry. Writer and reader each number the written
 * entries whose members exceed two bytes, and a repeat is resolved through that shared numbering.
 * Reading only fills the batch and applies nothing; a false return can leave it partly filled.
 */
#include "engine/net/StatesBatch.h"

#include <map>

#include "engine/net/NetMessages.h"

namespace tamo::engine {

void WriteStatesBatch(NetWriter& message, std::span<const StateDelta* const> deltas) {
  StatesMessage{static_cast<std::uint32_t>(deltas.size())}.Serialize(message);
  // Written entries with more than two bytes of members are numbered in order (as the reader
  // counts them); a repeat names the first with its bytes.
  std::map<std::vector<std::uint8_t>, std::uint32_t> written;
  std::uint32_t repeatable = 0;
  std::uint32_t previous = 0;
  for (const StateDelta* delta : deltas) {
    std::span<const std::uint8_t> tail = delta->Tail();
    std::vector<std::uint8_t> key(tail.begin(), tail.end());
    auto it = written.find(key);
    // A repeat costs about two bytes; only worth it for members longer than that.
    if (it != written.end() && delta->netId > previous) {
      // Going from id 40 to id 43 gives a head of 3 << 1 | 1 = 7.
      std::uint64_t head = (std::uint64_t{delta->netId - previous} << 1) | 1;
      message.Packed(head);
      message.Packed(it->second);
    } else {
      std::uint64_t head = std::uint64_t{delta->bytes.Size()} << 1;
      message.Packed(head);
      message.Append(delta->bytes.Bytes());
      // The number advances even when the key is already present, as when an id that does not
      // ascend forces equal bytes to be written again; the reader counts that entry too.
      if (tail.size() > 2) written.try_emplace(std::move(key), repeatable++);
    }
    previous = delta->netId;
  }
}

bool StatesBatch::Read(NetReader& reader) {
  StatesMessage batch;
  if (!batch.Serialize(reader)) return false;
  std::vector<std::size_t> repeatable;  // written entries a repeat may name, in order
  std::uint32_t previous = 0;
  std::size_t repeated = 0;
  for (std::uint32_t i = 0; i < batch.count; ++i) {
    std::uint64_t head = 0;
    if (!reader.Packed(head)) return false;
    Entry entry;
    if (head & 1) {
      const std::uint64_t id = previous + (head >> 1);
      std::uint32_t of = 0;
      if (!reader.Packed(of)) return false;
      if ((head >> 1) == 0 || id > 0xffffffffu)
        return reader.Fail("repeated state with a network id out of order");
      if (of >= repeatable.size()) return reader.Fail("repeated state of an entry not in the batch");
      entry = {static_cast<std::uint32_t>(id), repeatable[of], true};
      // Counts member bytes only, since a repeat takes its id from the head and not from the named
      // body.
      repeated += bodies[entry.written].size() - tails[entry.written];
      if (repeated > kMaxRepeatedBytes) return reader.Fail("repeated states past 256 KB");
    } else {
      std::vector<std::uint8_t> body;
      if (!reader.Raw(body, head >> 1)) return false;
      NetReader id(body);
      StateMessage state;
      if (!state.Serialize(id)) return reader.Fail("state in a batch without a network id");
      // Whatever the id left unread is the members: a 10-byte body with 8 bytes remaining has its
      // tail at 2.
      const std::size_t tail = body.size() - id.Remaining();
      entry = {state.netId, bodies.size(), false};
      if (body.size() - tail > 2) repeatable.push_back(bodies.size());
      bodies.push_back(std::move(body));
      tails.push_back(tail);
    }
    entries.push_back(entry);
    previous = entry.netId;
  }
  return true;
}

}  // namespace tamo::engine
