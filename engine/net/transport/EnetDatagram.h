#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tamo::engine {

// What the transport reads of a raw ENet datagram before ENet sees it, to turn away garbage and
// unproven connection attempts cheaply. Only the header and a connection attempt are read;
// everything else is ENet's to check.
struct EnetDatagramHeader {
  std::uint16_t peerId = 0;  // the receiver's peer slot, or the "no peer yet" id of an attempt
  bool compressed = false;
  std::size_t length = 0;  // bytes of the header
};

std::optional<EnetDatagramHeader> ReadEnetHeader(std::span<const std::uint8_t> datagram);
// True for the id a client uses before the server gave it a peer slot.
bool IsToNoPeer(const EnetDatagramHeader& header);
// A datagram to no peer must begin with a whole connection attempt; this is the 32-bit value
// that attempt carries, or nothing when the datagram is not one.
std::optional<std::uint32_t> ConnectAttemptData(std::span<const std::uint8_t> datagram,
                                                const EnetDatagramHeader& header);

}  // namespace tamo::engine
