/*
 * Runs the connection protocol of one endpoint over a shared in-process network. Outgoing calls
 * act at the time of the last Service, and SendPacket stamps their packets with both sides' ids
 * before handing them to the network. Service takes the packets that have come due, lets Receive
 * apply them to the connection table, and then runs the timers. A connection's record lives in
 * that table from Connect, or from an admitted request, until End erases it and queues its
 * Disconnected event for Poll.
 */
#include "engine/net/transport/MemoryTransport.h"

#include <algorithm>

namespace tamo::engine {

using Kind = MemoryPacket::Kind;

MemoryTransport::MemoryTransport(MemoryNetwork& network, TransportSettings settings, LogSink* log)
    : Transport(settings, log), _network(network), _endpoint(network.Register()) {}

MemoryTransport::~MemoryTransport() {
  // Close comes first because it still sends packets and unbinds the address under the endpoint id
  // that Unregister gives up.
  Close();
  _network.Unregister(_endpoint);
}

TransportResult MemoryTransport::Listen(std::string_view address) {
  if (address.empty()) return TransportResult::Fail("cannot listen: the address is empty");
  if (!_address.empty()) {
    return TransportResult::Fail("cannot listen at \"" + std::string(address) +
                                 "\": already listening at \"" + _address + "\"");
  }
  // Live records alone count here: a Connect that found no listener, or a connection that has
  // ended, leaves none and does not block Listen.
  if (!_connections.empty()) {
    return TransportResult::Fail("cannot listen: this endpoint already has connections of its own");
  }
  if (!_network.Bind(address, _endpoint)) {
    return TransportResult::Fail("cannot listen at \"" + std::string(address) + "\": the address is in use");
  }
  // Set after Bind has succeeded, so a failed Listen leaves the endpoint not listening and another
  // address can be tried. ReceiveRequest uses this string as its listening flag.
  _address = address;
  return {};
}

TransportResult MemoryTransport::Connect(std::string_view address) {
  if (address.empty()) return TransportResult::Fail("cannot connect: the address is empty");
  // Incoming records are a subset of the table, so the subtraction cannot wrap: 5 records with 3
  // incoming leave 2 outgoing.
  size_t outgoing = _connections.size() - IncomingCount();
  if (outgoing >= static_cast<size_t>(_settings.maxConnections)) {
    return TransportResult::Fail("cannot connect to \"" + std::string(address) +
                                 "\": this endpoint already has " + std::to_string(outgoing) +
                                 " connections, the most it may have");
  }
  ConnectionId id = NextConnectionId();
  int server = _network.Resolve(address);
  if (server == 0) {
    // The result is still Ok and carries a fresh id; the refusal arrives as an event, like an
    // outcome over a wire. No record is made, so State gives None for this id at once.
    PushDisconnected(id, DisconnectReason::Refused);
    return {id, {}};
  }
  Connection& connection = _connections[id];
  connection.remoteEndpoint = server;
  connection.remoteAddress = address;
  // Both times start at the present so the time-out counts from the attempt. With lastHeard left
  // at 0, an attempt made at 50 s with a 10 s time-out would be dropped by the next Service.
  connection.opened = connection.lastHeard = _now;
  SendPacket(id, connection, Kind::ConnectRequest, true);
  return {id, {}};
}

void MemoryTransport::Accept(ConnectionId id) {
  Connection* connection = Find(id);
  // Purely local: nothing is sent, and the client may long be Connected. Leaving Pending is what
  // stops the handshake timer in Service.
  if (connection && connection->state == ConnectionState::Pending) {
    connection->state = ConnectionState::Connected;
  }
}

SendResult MemoryTransport::Send(ConnectionId id, Channel channel, std::span<const std::uint8_t> bytes) {
  Connection* connection = Find(id);
  if (!connection) return SendResult::UnknownConnection;
  // Pending passes, so a server can answer a handshake before it calls Accept. Sent means handed
  // to the network; a later loss is not reported here.
  if (connection->state == ConnectionState::Connecting) return SendResult::NotConnected;
  if (bytes.size() > _settings.maxMessageSize) return SendResult::TooLarge;
  SendPacket(id, *connection, Kind::Data, channel == Channel::ReliableOrdered, channel,
             std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  return SendResult::Sent;
}

void MemoryTransport::Disconnect(ConnectionId id) {
  if (Find(id)) End(id, DisconnectReason::ClosedLocally, true, DisconnectReason::Closed);
}

void MemoryTransport::Close() {
  // End erases the record, so begin() is looked up anew on each pass, and the id is passed by
  // value because its key goes with the record.
  while (!_connections.empty())
    End(_connections.begin()->first, DisconnectReason::ClosedLocally, true, DisconnectReason::Closed);
  _network.Unbind(_endpoint);
  _address.clear();
}

void MemoryTransport::Service(double now) {
  // An earlier time than the last one is ignored: after 5.0, Service(4.8) runs at 5.0 again.
  _now = std::max(_now, now);
  // Packets go before timers so that waiting traffic counts as heard. With a 10 s time-out and
  // lastHeard 0, Service(12) keeps a connection whose packet came due at 9, since Receive sets
  // lastHeard to 12.
  for (MemoryPacket& packet : _network.TakeDue(_endpoint, _now)) Receive(packet);

  // The ids are copied because End erases from the map during the loop. A pass ends no connection
  // but its own, so at() finds the later ones.
  std::vector<ConnectionId> ids;
  for (const auto& [id, connection] : _connections) ids.push_back(id);
  for (ConnectionId id : ids) {
    Connection& connection = _connections.at(id);
    // The time-out is tested first and sends no Close; a peer that is still running notices the
    // silence by its own timer. The handshake time-out does notify, so the client learns the
    // reason.
    if (_now - connection.lastHeard >= _settings.timeoutSeconds) {
      End(id, DisconnectReason::TimedOut, false, DisconnectReason::TimedOut);
    } else if (connection.state == ConnectionState::Pending &&
               _now - connection.opened >= _settings.handshakeSeconds) {
      End(id, DisconnectReason::HandshakeTimeout, true, DisconnectReason::HandshakeTimeout);
    } else if (connection.state != ConnectionState::Connecting &&
               _now - connection.lastSent >= _settings.keepAliveSeconds) {
      // SendPacket renews lastSent for any kind of packet, so data traffic postpones this. With an
      // interval of 0.5 s and a last send at 3.0, it goes out in the first Service at 3.5 or
      // later.
      SendPacket(id, connection, Kind::KeepAlive, false, Channel::Unreliable);
    }
  }
}

ConnectionState MemoryTransport::State(ConnectionId id) const {
  const Connection* connection = Find(id);
  return connection ? connection->state : ConnectionState::None;
}

std::string MemoryTransport::RemoteAddress(ConnectionId id) const {
  const Connection* connection = Find(id);
  return connection ? connection->remoteAddress : std::string();
}

void MemoryTransport::ReceiveRequest(const MemoryPacket& packet) {
  if (_address.empty()) return;  // stopped listening while the request was on its way
  for (const auto& [id, connection] : _connections) {
    // The sender's connection id is part of the match because one client endpoint may hold several
    // connections to this server.
    if (connection.remoteEndpoint == packet.from && connection.remoteConnection == packet.fromConnection) {
      return;  // a repeated request
    }
  }
  if (IncomingCount() >= static_cast<size_t>(_settings.maxConnections)) {
    Warn("refused a connection to \"" + _address + "\": " + std::to_string(_settings.maxConnections) +
         " connections already, the most allowed");
    MemoryPacket refuse;
    refuse.kind = Kind::Refuse;
    refuse.from = _endpoint;
    refuse.to = packet.from;
    refuse.toConnection = packet.fromConnection;
    refuse.reason = DisconnectReason::Full;
    // A refused client gets no record and so has no stored floor; a temporary one is enough for a
    // single packet. The refusal carries no sender id, which Receive accepts while the client is
    // still connecting.
    double floor = _now;
    _network.Transmit(std::move(refuse), true, _now, floor);
    return;
  }
  ConnectionId id = NextConnectionId();
  Connection& connection = _connections[id];
  connection.state = ConnectionState::Pending;
  connection.incoming = true;
  connection.remoteEndpoint = packet.from;
  connection.remoteConnection = packet.fromConnection;
  connection.remoteAddress = "memory#" + std::to_string(packet.from);
  connection.opened = connection.lastHeard = _now;
  // The Welcome carries the new id as fromConnection, which the client stores and puts on its
  // later packets.
  SendPacket(id, connection, Kind::Welcome, true);
  PushConnected(id);
}

void MemoryTransport::Receive(MemoryPacket& packet) {
  if (packet.kind == Kind::ConnectRequest) {
    ReceiveRequest(packet);
    return;
  }
  ConnectionId id = packet.toConnection;
  if (!id) {
    // A client that closed before hearing our Welcome does not know our id yet.
    for (const auto& [candidate, connection] : _connections) {
      if (connection.remoteEndpoint == packet.from && connection.remoteConnection == packet.fromConnection) {
        id = candidate;
      }
    }
  }
  // An id that is still zero matches no record, as ids are issued from 1, so the packet is dropped
  // below.
  Connection* connection = Find(id);
  if (!connection || connection->remoteEndpoint != packet.from) return;  // stale: that connection has ended
  // While the remote id is unknown this check is skipped, which lets a client accept the first
  // answer and learn the id from it.
  if (connection->remoteConnection && connection->remoteConnection != packet.fromConnection) return;
  connection->lastHeard = _now;

  if (packet.kind == Kind::Refuse) {
    // No Close goes back, here or for Close below: the sender holds no record for this connection
    // any more.
    End(id, packet.reason, false, packet.reason);
    return;
  }
  if (packet.kind == Kind::Close) {
    End(id,
        packet.reason == DisconnectReason::HandshakeTimeout ? DisconnectReason::HandshakeTimeout
                                                            : DisconnectReason::Closed,
        false, packet.reason);
    return;
  }
  if (connection->state == ConnectionState::Connecting) {
    // Whatever the server sends means it admitted us: unreliable traffic may overtake the Welcome.
    connection->remoteConnection = packet.fromConnection;
    connection->state = ConnectionState::Connected;
    // Queued before the data below, so when a data packet is the first answer, the layer above
    // still sees Connected before Data.
    PushConnected(id);
  }
  if (packet.kind != Kind::Data) return;
  // Limits belong to each endpoint, so a sender with a larger one can pass its own check in Send.
  // The message is dropped but the connection stays open.
  if (packet.bytes.size() > _settings.maxMessageSize) {
    Warn("dropped a message of " + std::to_string(packet.bytes.size()) + " bytes from " +
         connection->remoteAddress + ": over the limit of " + std::to_string(_settings.maxMessageSize) +
         " bytes");
    return;
  }
  PushData(id, packet.channel, std::move(packet.bytes));
}

MemoryTransport::Connection* MemoryTransport::Find(ConnectionId id) {
  auto found = _connections.find(id);
  return found == _connections.end() ? nullptr : &found->second;
}

const MemoryTransport::Connection* MemoryTransport::Find(ConnectionId id) const {
  auto found = _connections.find(id);
  return found == _connections.end() ? nullptr : &found->second;
}

void MemoryTransport::SendPacket(ConnectionId id, Connection& connection, MemoryPacket::Kind kind,
                                 bool reliable, Channel channel, std::vector<std::uint8_t> bytes,
                                 DisconnectReason reason) {
  MemoryPacket packet;
  packet.kind = kind;
  packet.from = _endpoint;
  packet.to = connection.remoteEndpoint;
  packet.fromConnection = id;
  packet.toConnection = connection.remoteConnection;
  packet.channel = channel;
  packet.reason = reason;
  packet.bytes = std::move(bytes);
  _network.Transmit(std::move(packet), reliable, _now, connection.reliableFloor);
  connection.lastSent = _now;
}

void MemoryTransport::End(ConnectionId id, DisconnectReason localReason, bool notify,
                          DisconnectReason remoteReason) {
  auto found = _connections.find(id);
  if (found == _connections.end()) return;
  // The Close must go before the erase, since it needs the record's remote ids and reliable floor.
  // Being reliable, it arrives behind the reliable data sent earlier.
  if (notify) SendPacket(id, found->second, Kind::Close, true, Channel::ReliableOrdered, {}, remoteReason);
  _connections.erase(found);
  PushDisconnected(id, localReason);
}

size_t MemoryTransport::IncomingCount() const {
  return static_cast<size_t>(std::count_if(_connections.begin(), _connections.end(),
                                           [](const auto& entry) { return entry.second.incoming; }));
}

}  // namespace tamo::engine
