// The ENet transport's service: draining the socket, screening datagrams before ENet reads them,
// the cookie handshake of connection attempts, and freeing peer slots nobody uses.
#include <enet/enet.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <utility>

#include "engine/net/transport/EnetChannels.h"
#include "engine/net/transport/EnetDatagram.h"
#include "engine/net/transport/EnetTransport.h"

namespace tamo::engine {

using namespace enet_wire;

namespace {

// Longest a Service spends reading; what is left waits for the next one.
constexpr std::chrono::microseconds ReadBudget{4000};
// Events handled in one Service at most, so a flood cannot hold up the frame.
constexpr int MaxEventsPerService = 4096;
// ENet reads at most this many datagrams in one call before it returns.
constexpr enet_uint32 EnetReadBatch = 256;
// A cookie holds for its window of ENet's clock and the next.
constexpr enet_uint32 CookieWindowMilliseconds = 4000;
// Discards are reported at most this often.
constexpr double ReportSeconds = 1.0;

// ENet's intercept hook carries no user pointer; this names the transport whose host is being
// serviced on this thread, which is the only time ENet calls the hook.
thread_local EnetTransport* servicing = nullptr;

struct ServicingScope {
  explicit ServicingScope(EnetTransport* transport) : previous(servicing) { servicing = transport; }
  ~ServicingScope() { servicing = previous; }
  EnetTransport* previous;
};

}  // namespace

void EnetTransport::Service(double now) {
  _now = std::max(_now, now);
  for (auto& [id, connection] : _connections) {
    if (connection.fresh) connection.opened = _now;
    connection.fresh = false;
  }
  if (!_host) return;
  ReadSocket();
  RetryChallengedConnects();
  CheckTimers();
  FreeStalePeers();
  ReportDiscards();
}

void EnetTransport::ReadSocket() {
  ServicingScope scope(this);
  auto deadline = std::chrono::steady_clock::now() + ReadBudget;
  ENetEvent event;
  for (int events = 0; events < MaxEventsPerService;) {
    enet_uint32 readBefore = _host->totalReceivedPackets;
    int result = enet_host_service(_host, &event, 0);
    if (result > 0) {
      Dispatch(event);
      ++events;
    } else {
      // ENet reports a datagram too big for its buffer as an error, and stops at an empty one as
      // if the socket were drained; either way the datagrams behind it are still waiting.
      bool early = result < 0 || _host->totalReceivedPackets - readBefore < EnetReadBatch;
      if (!SkipUnreadable(deadline)) return;
      if (early) ++_stats.datagramsDiscarded;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
  }
  if (SkipUnreadable(deadline)) ++_stats.readsCutShort;
}

bool EnetTransport::SkipUnreadable(std::chrono::steady_clock::time_point deadline) {
  std::uint8_t byte = 0;
  for (int skipped = 1;; ++skipped) {
    // With MSG_TRUNC, Linux tells the whole length of the datagram waiting first.
    ssize_t length = recv(_host->socket, &byte, 1, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    if (length < 0) return false;
    if (length > 0 && length <= static_cast<ssize_t>(ENET_PROTOCOL_MAXIMUM_MTU)) return true;
    (void)recv(_host->socket, &byte, 1, MSG_DONTWAIT);
    ++_stats.datagramsDiscarded;
    if (skipped % 64 == 0 && std::chrono::steady_clock::now() >= deadline) return true;
  }
}

void EnetTransport::Dispatch(ENetEvent& event) {
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
      HandleConnect(event.peer);
      break;
    case ENET_EVENT_TYPE_RECEIVE:
      HandleReceive(event.peer, event.channelID, event.packet->data, event.packet->dataLength);
      enet_packet_destroy(event.packet);
      break;
    case ENET_EVENT_TYPE_DISCONNECT:
      HandleDisconnect(event.peer, event.data);
      break;
    case ENET_EVENT_TYPE_NONE:
      break;
  }
}

int EnetTransport::ScreenDatagram(ENetHost* host, ENetEvent*) {
  if (!servicing || servicing->_host != host) return 0;
  return servicing->Screen({host->receivedData, host->receivedDataLength}, host->receivedAddress.host,
                           host->receivedAddress.port);
}

// 1: handled here, ENet never sees it; 0: ENet's to read.
int EnetTransport::Screen(std::span<const std::uint8_t> datagram, std::uint32_t host, std::uint16_t port) {
  if (std::optional<std::uint32_t> cookie = ReadChallenge(datagram)) {
    TakeChallenge(host, port, *cookie);
    return 1;
  }
  std::optional<EnetDatagramHeader> header = ReadEnetHeader(datagram);
  if (!header || header->compressed) return Discard();  // we never compress
  if (IsToNoPeer(*header)) {
    std::optional<std::uint32_t> data = ConnectAttemptData(datagram, *header);
    if (!_listening || !data) return Discard();
    std::uint64_t window = _host->serviceTime / CookieWindowMilliseconds;
    if (_cookies.Check(host, port, *data, window)) return 0;
    // Smaller than the attempt, so a spoofed source cannot use us to amplify.
    std::array<std::uint8_t, ChallengeSize> challenge = ChallengeDatagram(_cookies.For(host, port, window));
    ENetBuffer buffer;
    buffer.data = challenge.data();
    buffer.dataLength = challenge.size();
    ENetAddress to{host, port};
    enet_socket_send(_host->socket, &to, &buffer, 1);
    ++_stats.attemptsChallenged;
    return 1;
  }
  if (header->peerId >= _host->peerCount) return Discard();
  const ENetPeer& peer = _host->peers[header->peerId];
  if (peer.state == ENET_PEER_STATE_DISCONNECTED || peer.state == ENET_PEER_STATE_ZOMBIE ||
      peer.address.host != host || peer.address.port != port) {
    return Discard();
  }
  _lastHeard[header->peerId] = _host->serviceTime;
  return 0;
}

int EnetTransport::Discard() {
  ++_stats.datagramsDiscarded;
  return 1;
}

void EnetTransport::TakeChallenge(std::uint32_t host, std::uint16_t port, std::uint32_t cookie) {
  for (auto& [id, connection] : _connections) {
    const ENetPeer& peer = *connection.peer;
    if (connection.state == ConnectionState::Connecting && peer.state == ENET_PEER_STATE_CONNECTING &&
        peer.address.host == host && peer.address.port == port) {
      connection.cookie = cookie;
      return;
    }
  }
  ++_stats.datagramsDiscarded;  // a challenge nobody asked for
}

// A challenged attempt starts again with the cookie at once instead of waiting for ENet's resend.
// If the cookie's attempt is lost, ENet resends it; if it comes too late, a new challenge follows.
void EnetTransport::RetryChallengedConnects() {
  bool retried = false;
  for (auto& [id, connection] : _connections) {
    if (!connection.cookie) continue;
    std::uint32_t cookie = *std::exchange(connection.cookie, std::nullopt);
    ENetPeer* peer = connection.peer;
    if (peer->state != ENET_PEER_STATE_CONNECTING) continue;  // an earlier attempt got through
    ENetAddress address = peer->address;
    peer->data = nullptr;
    enet_peer_reset(peer);
    ENetPeer* again = enet_host_connect(_host, &address, ChannelCount, cookie);
    if (!again) continue;  // cannot happen: the slot was just freed; the connect deadline ends it
    ConfigurePeer(again, id);
    connection.peer = again;
    retried = true;
  }
  if (retried) enet_host_flush(_host);
}

void EnetTransport::FreeStalePeers() {
  for (size_t slot = 0; slot < _host->peerCount; ++slot) {
    ENetPeer& peer = _host->peers[slot];
    StalePeer& stale = _stalePeers[slot];
    if (peer.state == ENET_PEER_STATE_DISCONNECTED || peer.state == ENET_PEER_STATE_ZOMBIE || peer.data) {
      stale = {};
    } else if (!stale.watched) {
      // An attempt ENet took that is not a connection yet, or a refusal being told.
      stale = {true, _now, _settings.handshakeSeconds};
    } else if (_now - stale.since >= stale.limit) {
      enet_peer_reset(&peer);
      stale = {};
      ++_stats.stalePeersFreed;
    }
  }
}

void EnetTransport::ReportDiscards() {
  if (_lastReport < 0) _lastReport = _now;
  if (_now - _lastReport < ReportSeconds) return;
  std::uint64_t discarded = _stats.datagramsDiscarded - _reportedDiscards;
  if (discarded > 0) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", _now - _lastReport);
    Warn("discarded " + std::to_string(discarded) + " datagrams in the last " + seconds +
         " s: empty, too big, malformed or for no connection");
  }
  _reportedDiscards = _stats.datagramsDiscarded;
  _lastReport = _now;
}

}  // namespace tamo::engine
