/*
 * Lets a test read back what a host's server passed to its transport. The session swaps the host
 * manager's transport factory for one that builds a recording transport, which copies each message
 * into a list and then forwards it, so delivery is unaffected.
 */
#pragma once

#include <span>
#include <vector>

#include "tests/engine/net/NetTestSupport.h"

namespace tamo::engine::nettest {

// Keeps every message the host's server hands its transport.
class RecordingTransport : public MemoryTransport {
 public:
  using MemoryTransport::MemoryTransport;
  struct Sent {
    ConnectionId to;
    Channel channel;
    std::vector<std::uint8_t> bytes;
  };
  SendResult Send(ConnectionId connection, Channel channel, std::span<const std::uint8_t> bytes) override {
    sent.push_back({connection, channel, {bytes.begin(), bytes.end()}});
    return MemoryTransport::Send(connection, channel, bytes);
  }
  std::vector<Sent> Of(MessageKind kind) const {
    std::vector<Sent> found;
    for (const Sent& message : sent)
      if (PeekKind(message.bytes) == kind) found.push_back(message);
    return found;
  }
  std::vector<Sent> sent;
};

// A session whose host records what its server sends.
struct RecordedSession : Session {
  explicit RecordedSession(int clientCount = 1) : Session(clientCount) {
    // The lambda captures this, so the session must stay at one address.
    host->manager->transportFactory = [this](const TransportSettings& settings, LogSink& sink) {
      auto transport = std::make_unique<RecordingTransport>(network, settings, &sink);
      // Non-owning: ownership leaves with the return, and recorder is null until the factory runs.
      recorder = transport.get();
      return transport;
    };
  }
  RecordingTransport* recorder = nullptr;
};

}  // namespace tamo::engine::nettest
