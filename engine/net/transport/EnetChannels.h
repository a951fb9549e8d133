#pragma once

#include <enet/enet.h>

// What our ENet endpoints agree on, beside ENet's own protocol. Internal to the ENet transport.
namespace tamo::engine::enet_wire {

enum EnetChannel : enet_uint8 {
  ReliableChannel = 0,
  UnreliableChannel = 1,
  ControlChannel = 2,
  ChannelCount = 3
};

// Disconnect codes on the wire. ENet reports 0 for a peer that stopped answering.
enum DisconnectCode : enet_uint32 {
  CodeTimedOut = 0,
  CodeClosed = 1,
  CodeFull = 2,
  CodeHandshakeTimeout = 3
};

}  // namespace tamo::engine::enet_wire
