#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "engine/net/transport/EnetCookie.h"
#include "engine/net/transport/Transport.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

namespace tamo::engine {

// What an ENet endpoint turned away since it was made.
struct EnetTransportStats {
  // Datagrams read and thrown away: empty, too big to read, malformed, or for no peer of ours.
  std::uint64_t datagramsDiscarded = 0;
  // Connection attempts answered with a cookie challenge instead of a peer slot.
  std::uint64_t attemptsChallenged = 0;
  // Peers freed at their limit that never became, or no longer were, a connection: attempts
  // that stopped half-way, refusals and closings the other side never acknowledged.
  std::uint64_t stalePeersFreed = 0;
  // Services that stopped reading at their time budget with datagrams still waiting.
  std::uint64_t readsCutShort = 0;
};

// A transport over UDP through ENet. Channel 0 carries reliable ordered messages, channel 1
// unreliable ones, channel 2 the transport's own notice that a server admitted a client.
// ENet's limits are set from the settings instead of its defaults (which let one peer make us
// hold 32 MB): largest packet, data waiting per peer, peers per IP address, peer time-outs and
// keep-alives.
//
// Hostile traffic: every datagram is screened before ENet reads it. A connection attempt gets a
// peer slot only once it carries a cookie showing that the client receives at its address (see
// ConnectCookies; our own client answers the challenge by itself), and a peer that is not a
// connection of ours is freed at the handshake limit. Service drains the socket every time,
// within a time budget, so a flood cannot bury the players' datagrams.
//
// Over UDP a server nobody runs cannot refuse: a connect attempt there ends TimedOut, not
// Refused. ENet keeps its own time for time-outs and resends (a peer unheard for timeoutSeconds
// by ENet's clock is TimedOut); Service(now) drives the handshake window, the connect deadline
// and the limits of stale peers. Disconnect is graceful (queued reliable data goes first);
// Close and destruction are immediate: queued data gets one flush, no resends.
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

  const EnetTransportStats& Stats() const { return _stats; }
  // ENet peer slots in use, connections of ours or not.
  std::size_t PeersInUse() const;

 private:
  struct Connection {
    _ENetPeer* peer = nullptr;
    ConnectionState state = ConnectionState::Connecting;
    bool incoming = false;
    bool fresh = true;  // its timer starts at the next Service
    double opened = 0;
    std::string remoteAddress;
    std::optional<std::uint32_t> cookie;  // a client's: the server's challenge, to try again with
  };
  // A peer slot ENet holds with no connection of ours, freed once `limit` seconds have passed.
  struct StalePeer {
    bool watched = false;
    double since = 0;
    double limit = 0;
  };
  // How a connection that ends takes leave of its peer.
  enum class Farewell : std::uint8_t {
    AfterQueued,  // reliable data already queued goes first
    Asked,        // ENet tells the other side and waits for its acknowledgement
    AtOnce,       // one notice, the slot is free now
  };

  TransportResult CreateHost(const void* address, size_t peerCount, const std::string& what);
  void ConfigurePeer(_ENetPeer* peer, ConnectionId id);
  void ReadSocket();
  // Reads away the empty and oversized datagrams waiting first, which ENet cannot take; true
  // when a datagram waits after them (or, past the deadline, may still wait).
  bool SkipUnreadable(std::chrono::steady_clock::time_point deadline);
  void Dispatch(_ENetEvent& event);
  static int ScreenDatagram(_ENetHost* host, _ENetEvent* event);
  int Screen(std::span<const std::uint8_t> datagram, std::uint32_t host, std::uint16_t port);
  int Discard();
  void TakeChallenge(std::uint32_t host, std::uint16_t port, std::uint32_t cookie);
  void RetryChallengedConnects();
  void HandleConnect(_ENetPeer* peer);
  void HandleReceive(_ENetPeer* peer, unsigned channel, const std::uint8_t* data, size_t size);
  void HandleDisconnect(_ENetPeer* peer, std::uint32_t code);
  void CheckTimers();
  void FreeStalePeers();
  void ReportDiscards();
  // Forgets a connection, takes leave of its peer and queues the event.
  void End(ConnectionId id, DisconnectReason reason, std::uint32_t code, Farewell farewell);
  void WatchPeer(_ENetPeer* peer, double limit);
  size_t Slot(const _ENetPeer& peer) const;
  size_t IncomingCount() const;

  bool _initialized = false;
  bool _listening = false;
  _ENetHost* _host = nullptr;
  std::map<ConnectionId, Connection> _connections;
  std::vector<StalePeer> _stalePeers;  // by peer slot
  // By peer slot: when a datagram from its peer last passed the screen, by ENet's clock.
  std::vector<std::uint32_t> _lastHeard;
  ConnectCookies _cookies;
  EnetTransportStats _stats;
  std::uint64_t _reportedDiscards = 0;
  double _lastReport = -1;  // not yet: the first Service starts the count
  double _now = 0;
};

}  // namespace tamo::engine
