#pragma once

#include <map>

#include "engine/net/transport/MemoryNetwork.h"
#include "engine/net/transport/Transport.h"

namespace tamo::engine {

// A transport endpoint on a MemoryNetwork: the whole protocol (admission, keep-alives,
// time-outs, closing) runs as it would over a wire, with the network's simulated conditions,
// so tests of the layers above see the same events as over UDP. Addresses are any non-empty
// text; the network must outlive the transport.
class MemoryTransport : public Transport {
 public:
  explicit MemoryTransport(MemoryNetwork& network, TransportSettings settings = {}, LogSink* log = nullptr);
  ~MemoryTransport() override;

  TransportResult Listen(std::string_view address) override;
  TransportResult Connect(std::string_view address) override;
  void Accept(ConnectionId connection) override;
  SendResult Send(ConnectionId connection, Channel channel, std::span<const std::uint8_t> bytes) override;
  void Disconnect(ConnectionId connection) override;
  void Close() override;
  void Service(double now) override;

  ConnectionState State(ConnectionId connection) const override;
  std::string RemoteAddress(ConnectionId connection) const override;
  std::string LocalAddress() const override { return _address; }

  // This endpoint's id on the network, for per-link conditions.
  int EndpointId() const { return _endpoint; }

 private:
  struct Connection {
    ConnectionState state = ConnectionState::Connecting;
    bool incoming = false;
    int remoteEndpoint = 0;
    ConnectionId remoteConnection;  // zero until the server's Welcome tells it
    std::string remoteAddress;
    double opened = 0;  // when it was asked for (client) or admitted (server)
    double lastHeard = 0;
    double lastSent = 0;
    double reliableFloor = 0;  // due time of the last reliable packet sent on it
  };

  void Receive(MemoryPacket& packet);
  void ReceiveRequest(const MemoryPacket& packet);
  Connection* Find(ConnectionId id);
  const Connection* Find(ConnectionId id) const;
  // Sends a packet of the given kind on a connection.
  void SendPacket(ConnectionId id, Connection& connection, MemoryPacket::Kind kind, bool reliable,
                  Channel channel = Channel::ReliableOrdered, std::vector<std::uint8_t> bytes = {},
                  DisconnectReason reason = DisconnectReason::Closed);
  // Ends a connection here: tells the other side (when `notify`) and queues the event.
  void End(ConnectionId id, DisconnectReason localReason, bool notify, DisconnectReason remoteReason);
  size_t IncomingCount() const;

  MemoryNetwork& _network;
  int _endpoint = 0;
  std::string _address;                             // listening address, empty when not listening
  std::map<ConnectionId, Connection> _connections;  // ordered: the same calls draw the same randoms
  double _now = 0;
};

}  // namespace tamo::engine
