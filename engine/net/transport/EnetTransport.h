#pragma once

#include <map>

#include "engine/net/transport/Transport.h"

struct _ENetHost;
struct _ENetPeer;

namespace tamo::engine {

// A transport over UDP through ENet. Channel 0 carries reliable ordered messages, channel 1
// unreliable ones, channel 2 the transport's own notice that a server admitted a client.
// ENet's limits are set from the settings instead of its defaults (which let one peer make us
// hold 32 MB): largest packet, data waiting per peer, peers per IP address, peer time-outs.
//
// Over UDP a server nobody runs cannot refuse: a connect attempt there ends TimedOut, not
// Refused. ENet keeps its own time for time-outs and resends; Service(now) drives only the
// handshake window and the connect deadline. Disconnect is graceful (queued reliable data goes
// first); Close and destruction are immediate: queued data gets one flush, no resends.
class EnetTransport : public Transport {
 public:
  explicit EnetTransport(TransportSettings settings = {}, LogSink* log = nullptr);
  ~EnetTransport() override;

  // "host:port"; host "*" (or 0.0.0.0) listens on every interface, port 0 lets the system pick.
  TransportResult Listen(std::string_view address) override;
  // "host:port" with a name or IPv4 address; a name is resolved here and may block.
  TransportResult Connect(std::string_view address) override;
  void Accept(ConnectionId connection) override;
  SendResult Send(ConnectionId connection, Channel channel, std::span<const std::uint8_t> bytes) override;
  void Disconnect(ConnectionId connection) override;
  void Close() override;
  void Service(double now) override;
  void Flush() override;

  ConnectionState State(ConnectionId connection) const override;
  std::string RemoteAddress(ConnectionId connection) const override;
  std::string LocalAddress() const override;

 private:
  struct Connection {
    _ENetPeer* peer = nullptr;
    ConnectionState state = ConnectionState::Connecting;
    bool incoming = false;
    bool fresh = true;  // its timer starts at the next Service
    double opened = 0;
    std::string remoteAddress;
  };

  TransportResult CreateHost(const void* address, size_t peerCount, const std::string& what);
  void HandleConnect(_ENetPeer* peer);
  void HandleReceive(_ENetPeer* peer, unsigned channel, const std::uint8_t* data, size_t size);
  void HandleDisconnect(_ENetPeer* peer, std::uint32_t code);
  void CheckTimers();
  // Forgets a connection, asks ENet to close it and queues the event.
  void End(ConnectionId id, DisconnectReason reason, std::uint32_t code, bool graceful);
  size_t IncomingCount() const;

  bool _initialized = false;
  bool _listening = false;
  _ENetHost* _host = nullptr;
  std::map<ConnectionId, Connection> _connections;
  double _now = 0;
};

}  // namespace tamo::engine
