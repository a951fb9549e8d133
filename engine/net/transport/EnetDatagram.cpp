/*
 * Reads the few fields of a raw ENet datagram that are needed before ENet handles it.
 * ReadEnetHeader comes first, and the length it finds tells ConnectAttemptData where the first
 * command starts. Both check the size before they read and return nothing for a datagram that is
 * too short.
 */
#include "engine/net/transport/EnetDatagram.h"

#include <enet/enet.h>

#include <cstddef>

namespace tamo::engine {

namespace {

std::uint32_t BigEndian(const std::uint8_t* bytes, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
  return value;
}

}  // namespace

std::optional<EnetDatagramHeader> ReadEnetHeader(std::span<const std::uint8_t> datagram) {
  // Without a sent time the header is just the 2-byte peer field.
  constexpr std::size_t shortHeader = offsetof(ENetProtocolHeader, sentTime);
  if (datagram.size() < shortHeader) return std::nullopt;
  std::uint32_t field = BigEndian(datagram.data(), 2);
  EnetDatagramHeader header;
  // The top 4 bits hold flags and session: a field of 0x8FFF gives peer id 0xFFF, and its
  // sent-time flag makes the header 4 bytes long.
  header.peerId = static_cast<std::uint16_t>(
      field & ~std::uint32_t{ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK});
  header.compressed = (field & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0;
  header.length =
      (field & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0 ? sizeof(ENetProtocolHeader) : shortHeader;
  if (datagram.size() < header.length) return std::nullopt;
  return header;
}

bool IsToNoPeer(const EnetDatagramHeader& header) { return header.peerId == ENET_PROTOCOL_MAXIMUM_PEER_ID; }

std::optional<std::uint32_t> ConnectAttemptData(std::span<const std::uint8_t> datagram,
                                                const EnetDatagramHeader& header) {
  // Compressed commands cannot be read in place, so such a datagram never counts as an attempt.
  if (header.compressed || datagram.size() < header.length + sizeof(ENetProtocolConnect)) return std::nullopt;
  const std::uint8_t* command = datagram.data() + header.length;
  // The command byte also carries flags in its high bits, which the mask removes.
  if ((command[0] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_CONNECT) return std::nullopt;
  return BigEndian(command + offsetof(ENetProtocolConnect, data), 4);
}

}  // namespace tamo::engine
