/*
 * Runs connections over ENet and turns what ENet reports into the transport's own events. One ENet
 * host is made lazily, by Listen or by the first Connect, and each connection is an entry in
 * _connections whose id also sits in its peer's data pointer; a null pointer marks a slot that
 * belongs to no connection. A dialled connection goes from Connecting to Connected on the first
 * packet it receives, an incoming one from Pending to Connected through Accept. Endings decided on
 * this side pass through End, those ENet reports through HandleDisconnect, and both erase the
 * entry before they queue the event, so an id gets a single disconnect.
 */
#include "engine/net/transport/EnetTransport.h"

#include <enet/enet.h>
#include <enet/time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "engine/core/LogSink.h"
#include "engine/net/transport/EnetChannels.h"
#include "engine/net/transport/HostPort.h"

namespace tamo::engine {

using namespace enet_wire;

namespace {

// Room for ENet's own fragment bookkeeping above our largest message.
constexpr size_t PacketHeadroom = 256;
// A listening host's peer table is sized apart from maxConnections, which is our own count of
// admitted connections: the table also holds clients being told Full, attempts from proven
// addresses that may stop half-way and closings, each freed at its limit. ENet walks the whole
// table on every service, so it stays modest.
constexpr size_t ListeningPeerSlots = 256;
// Matters only above 252 allowed connections: 300 gives a table of 304 slots, so a few peers can
// still be told Full, while 32 stays at the floor of 256.
constexpr size_t RefuseSlots = 4;
// Room in the socket for a frame's worth of a flood (50,000 small datagrams a second) beside the
// players' traffic; ENet asks for 256 KB. The system caps it (Linux: net.core.rmem_max).
constexpr int ReceiveBufferBytes = 4 * 1024 * 1024;

// The id is stored in the pointer value itself, so there is nothing to allocate or free. Ids must
// not be 0, which would read as a slot without a connection.
void* PeerData(ConnectionId id) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(id.value)); }
ConnectionId PeerId(const ENetPeer* peer) {
  return ConnectionId{static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(peer->data))};
}

std::string AddressText(const ENetAddress& address) {
  char ip[64] = {};
  if (enet_address_get_host_ip(&address, ip, sizeof ip) != 0) std::strcpy(ip, "?");
  return std::string(ip) + ":" + std::to_string(address.port);
}

// The code can come from the other side, so an unknown value is not an error; it reads as an
// ordinary close.
DisconnectReason ReasonFor(enet_uint32 code) {
  switch (code) {
    case CodeTimedOut:
      return DisconnectReason::TimedOut;
    case CodeFull:
      return DisconnectReason::Full;
    case CodeHandshakeTimeout:
      return DisconnectReason::HandshakeTimeout;
    default:
      return DisconnectReason::Closed;
  }
}

// Resolves "host:port" into ENet's form; on failure `error` names the problem.
bool Resolve(std::string_view text, bool listening, ENetAddress& address, std::string& error) {
  // `listening` doubles as the permission for port 0: "*:0" passes for Listen, while "host:0"
  // fails for Connect.
  std::optional<HostPort> parsed = ParseHostPort(text, listening, error);
  if (!parsed) return false;
  address.port = parsed->port;
  if (parsed->host == "*") {
    if (!listening) {
      error = "bad address \"" + std::string(text) + "\": \"*\" can only be listened at";
      return false;
    }
    address.host = ENET_HOST_ANY;
    return true;
  }
  // A host name may need a lookup, which blocks the caller, in Listen as much as in Connect.
  if (enet_address_set_host(&address, parsed->host.c_str()) != 0) {
    error = "bad address \"" + std::string(text) + "\": unknown host \"" + parsed->host + "\"";
    return false;
  }
  return true;
}

}  // namespace

EnetTransport::EnetTransport(TransportSettings settings, LogSink* log) : Transport(settings, log) {
  // A failure here does not throw. It is remembered, and CreateHost turns it into a failed result
  // for each later Listen or Connect.
  _initialized = enet_initialize() == 0;
  if (!_initialized) Warn("ENet could not be initialised; this transport cannot listen or connect");
}

// ENet is shut down last because closing connections and destroying the host still use it, and
// only if our own initialisation succeeded, to keep the two calls paired.
EnetTransport::~EnetTransport() {
  Close();
  if (_host) enet_host_destroy(_host);
  if (_initialized) enet_deinitialize();
}

// A null address makes a host that is not bound to a chosen port, as Connect needs. On failure
// _host stays null, so the caller may try again.
TransportResult EnetTransport::CreateHost(const void* address, size_t peerCount, const std::string& what) {
  if (!_initialized) return TransportResult::Fail(what + ": ENet could not be initialised");
  // enet_host_create refuses a larger table outright, so a generous setting is cut down instead of
  // failing.
  peerCount = std::min<size_t>(peerCount, ENET_PROTOCOL_MAXIMUM_PEER_ID);
  // Cleared so that a failure that sets no errno is not explained by an older, unrelated error.
  errno = 0;
  _host = enet_host_create(static_cast<const ENetAddress*>(address), peerCount, ChannelCount, 0, 0);
  if (!_host) {
    int error = errno;
    return TransportResult::Fail(what + ": " +
                                 (error ? std::strerror(error) : "ENet could not create the host"));
  }
  // The limits can be set only now, since enet_host_create fills these fields with ENet's
  // defaults.
  _host->maximumPacketSize = _settings.maxMessageSize + PacketHeadroom;
  _host->maximumWaitingData = _settings.maxBufferedBytes;
  _host->duplicatePeers = static_cast<size_t>(_settings.maxConnectionsPerAddress);
  _host->intercept = &EnetTransport::ScreenDatagram;
  enet_socket_set_option(_host->socket, ENET_SOCKOPT_RCVBUF, ReceiveBufferBytes);
  // Both tables are indexed by peer slot and must match the host's peerCount. Assigning them
  // afresh also drops what an earlier host left behind.
  _stalePeers.assign(_host->peerCount, {});
  _lastHeard.assign(_host->peerCount, 0);
  return {};
}

TransportResult EnetTransport::Listen(std::string_view text) {
  std::string what = "cannot listen at \"" + std::string(text) + "\"";
  if (_listening) return TransportResult::Fail(what + ": already listening at " + LocalAddress());
  // A host made by Connect was created without an address and cannot be turned into a listening
  // one; Close must remove it first.
  if (_host) return TransportResult::Fail(what + ": this endpoint already has connections of its own");
  ENetAddress address{};
  std::string error;
  if (!Resolve(text, true, address, error)) return TransportResult::Fail(error);
  TransportResult result = CreateHost(
      &address, std::max(ListeningPeerSlots, static_cast<size_t>(_settings.maxConnections) + RefuseSlots),
      what);
  _listening = result.Ok();
  return result;
}

// Returns as soon as the attempt has started. Success or failure shows later as an event for the
// returned id, so the caller has to keep calling Service. A listening endpoint dials out through
// the host it already has.
TransportResult EnetTransport::Connect(std::string_view text) {
  std::string what = "cannot connect to \"" + std::string(text) + "\"";
  ENetAddress address{};
  std::string error;
  if (!Resolve(text, false, address, error)) return TransportResult::Fail(error);
  if (!_host) {
    TransportResult created = CreateHost(nullptr, static_cast<size_t>(_settings.maxConnections), what);
    if (!created.Ok()) return created;
  }
  // The last argument is the cookie, 0 on the first try. If the server answers with a challenge,
  // RetryChallengedConnects starts again with the real one under the same id.
  ENetPeer* peer = enet_host_connect(_host, &address, ChannelCount, 0);
  if (!peer) return TransportResult::Fail(what + ": no free connection slot");
  ConnectionId id = NextConnectionId();
  ConfigurePeer(peer, id);
  // The entry starts as Connecting and fresh: the next Service sets `opened`, so time that passed
  // before the call does not count against the connect deadline.
  Connection& connection = _connections[id];
  connection.peer = peer;
  connection.remoteAddress = AddressText(address);
  return {id, {}};
}

void EnetTransport::Accept(ConnectionId id) {
  auto found = _connections.find(id);
  // Other states are left alone, so a second Accept or one for an ended connection does nothing.
  // Leaving Pending is also what stops the handshake limit in CheckTimers.
  if (found != _connections.end() && found->second.state == ConnectionState::Pending) {
    found->second.state = ConnectionState::Connected;
  }
}

SendResult EnetTransport::Send(ConnectionId id, Channel channel, std::span<const std::uint8_t> bytes) {
  auto found = _connections.find(id);
  if (found == _connections.end()) return SendResult::UnknownConnection;
  // Only Connecting is turned away. A Pending connection can already be sent to, which lets the
  // two sides talk before Accept.
  if (found->second.state == ConnectionState::Connecting) return SendResult::NotConnected;
  if (bytes.size() > _settings.maxMessageSize) return SendResult::TooLarge;
  bool reliable = channel == Channel::ReliableOrdered;
  // Big unreliable messages stay unreliable instead of ENet's default of sending them reliably.
  enet_uint32 flags = reliable ? ENET_PACKET_FLAG_RELIABLE
                               : ENET_PACKET_FLAG_UNSEQUENCED | ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;
  // ENet copies the bytes here, so the caller's buffer may be reused once Send returns.
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
  if (!packet) return SendResult::Failed;
  if (enet_peer_send(found->second.peer, reliable ? ReliableChannel : UnreliableChannel, packet) < 0) {
    // After a successful send ENet owns the packet. After a failed one it is ours to destroy,
    // unless something queued still refers to it.
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
    return SendResult::Failed;
  }
  return SendResult::Sent;
}

void EnetTransport::Disconnect(ConnectionId id) {
  if (_connections.contains(id)) End(id, DisconnectReason::ClosedLocally, CodeClosed, Farewell::AfterQueued);
}

void EnetTransport::Close() {
  // Must come before the loop: an immediate disconnect throws away what is still queued for the
  // peer.
  if (_host) enet_host_flush(_host);
  // End erases the entry it is given, so the loop takes the first one afresh each time instead of
  // advancing an iterator.
  while (!_connections.empty())
    End(_connections.begin()->first, DisconnectReason::ClosedLocally, CodeClosed, Farewell::AtOnce);
  if (_host) {
    enet_host_destroy(_host);
    _host = nullptr;
  }
  _listening = false;
}

void EnetTransport::Flush() {
  if (_host) enet_host_flush(_host);
}

void EnetTransport::HandleConnect(ENetPeer* peer) {
  // ENet reports outgoing and incoming connections with the same event; only peers that Connect
  // set up carry an id by now.
  if (peer->data) return;  // our own connect attempt: admitted once the server's notice comes
  std::string address = AddressText(peer->address);
  if (!_listening) {
    Warn("refused a connection from " + address + ": this endpoint does not listen");
    enet_peer_disconnect_now(peer, CodeClosed);
    return;
  }
  // Counts incoming connections only, so those this endpoint dialled itself do not use up places
  // for clients. With a limit of 8, the ninth client is told Full.
  if (IncomingCount() >= static_cast<size_t>(_settings.maxConnections)) {
    Warn("refused a connection from " + address + ": " + std::to_string(_settings.maxConnections) +
         " connections already, the most allowed");
    enet_peer_disconnect(peer, CodeFull);  // the slot is freed at the handshake limit at the latest
    return;
  }
  ConnectionId id = NextConnectionId();
  ConfigurePeer(peer, id);
  Connection& connection = _connections[id];
  connection.peer = peer;
  connection.state = ConnectionState::Pending;
  connection.incoming = true;
  // Service has already moved _now forward before it reads the socket, so the handshake window can
  // start here and need not wait for the next Service.
  connection.fresh = false;
  connection.opened = _now;
  connection.remoteAddress = address;
  // The byte's value carries no meaning. HandleReceive on the client reacts to the arrival and
  // drops the content.
  const enet_uint8 admitted = 1;
  ENetPacket* notice = enet_packet_create(&admitted, 1, ENET_PACKET_FLAG_RELIABLE);
  if (notice && enet_peer_send(peer, ControlChannel, notice) < 0 && notice->referenceCount == 0) {
    enet_packet_destroy(notice);
  }
  PushConnected(id);
}

void EnetTransport::HandleReceive(ENetPeer* peer, unsigned channel, const std::uint8_t* data, size_t size) {
  auto found = _connections.find(PeerId(peer));
  if (found == _connections.end()) return;  // a connection we already ended
  Connection& connection = found->second;
  if (connection.state == ConnectionState::Connecting) {
    // The admission notice, or data that overtook it on another channel: either way we are in.
    connection.state = ConnectionState::Connected;
    // Queued ahead of the data below, so the connection is announced before its first message.
    PushConnected(found->first);
  }
  if (channel == ControlChannel) return;
  if (channel != ReliableChannel && channel != UnreliableChannel) return;
  // ENet's own limit lies 256 bytes higher. With a maximum of 1,000, a message of 1,100 bytes
  // passes ENet and is dropped here; the connection stays open.
  if (size > _settings.maxMessageSize) {
    Warn("dropped a message of " + std::to_string(size) + " bytes from " + connection.remoteAddress +
         ": over the limit of " + std::to_string(_settings.maxMessageSize) + " bytes");
    return;
  }
  // The bytes are copied because Dispatch destroys the packet as soon as this returns.
  PushData(found->first, channel == ReliableChannel ? Channel::ReliableOrdered : Channel::Unreliable,
           std::vector<std::uint8_t>(data, data + size));
}

void EnetTransport::HandleDisconnect(ENetPeer* peer, std::uint32_t code) {
  ConnectionId id = PeerId(peer);
  // The slot will be reused. A leftover id would make HandleConnect take the next client there for
  // an attempt of our own.
  peer->data = nullptr;
  auto found = _connections.find(id);
  if (found == _connections.end()) return;
  DisconnectReason reason = ReasonFor(code);
  _connections.erase(found);
  PushDisconnected(id, reason);
}

void EnetTransport::CheckTimers() {
  struct Expired {
    ConnectionId id;
    DisconnectReason reason;
    enet_uint32 code;
    Farewell farewell;
  };
  // Collected first and ended after the loop, since End erases from the map being walked.
  std::vector<Expired> expired;
  auto timeout = static_cast<enet_uint32>(_settings.timeoutSeconds * 1000);
  for (const auto& [id, connection] : _connections) {
    const ENetPeer& peer = *connection.peer;
    // A Pending connection still inside its window goes on to the silence check in the last
    // branch, so it can also end as TimedOut.
    if (connection.state == ConnectionState::Pending &&
        _now - connection.opened >= _settings.handshakeSeconds) {
      // It never said hello: nothing to wait for, the slot is freed now.
      expired.push_back({id, DisconnectReason::HandshakeTimeout, CodeHandshakeTimeout, Farewell::AtOnce});
    } else if (connection.state == ConnectionState::Connecting) {
      // Measured on Service's clock, unlike the silence check: with a timeoutSeconds of 10, an
      // attempt opened at 12.0 ends at 22.0.
      if (_now - connection.opened >= _settings.timeoutSeconds)
        expired.push_back({id, DisconnectReason::TimedOut, CodeClosed, Farewell::Asked});
    } else if (peer.state == ENET_PEER_STATE_CONNECTED &&
               ENET_TIME_DIFFERENCE(_host->serviceTime, _lastHeard[Slot(peer)]) >= timeout) {
      // ENet's own time-out fires only when a resend falls due, seconds late. Both sides send
      // keep-alives, so a live peer is heard well within the limit; and what arrived while this
      // side was busy is read before this check.
      expired.push_back({id, DisconnectReason::TimedOut, CodeTimedOut, Farewell::AtOnce});
    }
  }
  for (const Expired& entry : expired) End(entry.id, entry.reason, entry.code, entry.farewell);
}

// Erases the connection at once, even when ENet still has data to deliver, so State gives None
// from here on while the peer slot may stay busy for a while.
void EnetTransport::End(ConnectionId id, DisconnectReason reason, std::uint32_t code, Farewell farewell) {
  auto found = _connections.find(id);
  if (found == _connections.end()) return;
  ENetPeer* peer = found->second.peer;
  // Whatever ENet still reports for this peer is ignored from here on.
  peer->data = nullptr;
  switch (farewell) {
    case Farewell::AfterQueued:
      enet_peer_disconnect_later(peer, code);
      // The peer no longer has an id, so FreeStalePeers would give it the shorter or longer
      // handshake limit; watching it here grants timeoutSeconds for the farewell instead.
      WatchPeer(peer, _settings.timeoutSeconds);
      break;
    case Farewell::Asked:
      enet_peer_disconnect(peer, code);
      WatchPeer(peer, _settings.timeoutSeconds);
      break;
    case Farewell::AtOnce:
      enet_peer_disconnect_now(peer, code);
      break;
  }
  _connections.erase(found);
  PushDisconnected(id, reason);
}

void EnetTransport::ConfigurePeer(ENetPeer* peer, ConnectionId id) {
  auto timeout = static_cast<enet_uint32>(_settings.timeoutSeconds * 1000);
  // Equal minimum and maximum make ENet give up after the same time however its resend back-off
  // has grown; the 0 keeps its default for that back-off.
  enet_peer_timeout(peer, 0, timeout, timeout);
  // ENet reads an interval of 0 as its own default, so a setting below one millisecond is raised
  // to 1.
  enet_peer_ping_interval(
      peer, std::max<enet_uint32>(1, static_cast<enet_uint32>(_settings.keepAliveSeconds * 1000)));
  peer->data = PeerData(id);
  // Without this the slot would keep the time its previous peer was last heard, and CheckTimers
  // could end the new connection at once.
  _lastHeard[Slot(*peer)] = _host->serviceTime;
}

// The peer must be an element of the current host's array. The result is the same number Screen
// takes from a datagram's header.
size_t EnetTransport::Slot(const ENetPeer& peer) const { return static_cast<size_t>(&peer - _host->peers); }

void EnetTransport::WatchPeer(ENetPeer* peer, double limit) {
  if (!_host) return;
  _stalePeers[Slot(*peer)] = {true, _now, limit};
}

size_t EnetTransport::PeersInUse() const {
  if (!_host) return 0;
  return static_cast<size_t>(
      std::count_if(_host->peers, _host->peers + _host->peerCount,
                    [](const ENetPeer& peer) { return peer.state != ENET_PEER_STATE_DISCONNECTED; }));
}

// Pending connections count too, so clients not yet accepted already take places.
size_t EnetTransport::IncomingCount() const {
  return static_cast<size_t>(std::count_if(_connections.begin(), _connections.end(),
                                           [](const auto& entry) { return entry.second.incoming; }));
}

ConnectionState EnetTransport::State(ConnectionId id) const {
  auto found = _connections.find(id);
  return found == _connections.end() ? ConnectionState::None : found->second.state;
}

std::string EnetTransport::RemoteAddress(ConnectionId id) const {
  auto found = _connections.find(id);
  return found == _connections.end() ? std::string() : found->second.remoteAddress;
}

// Empty unless listening: a host made by Connect reports no address.
std::string EnetTransport::LocalAddress() const {
  return _listening && _host ? AddressText(_host->address) : std::string();
}

}  // namespace tamo::engine
