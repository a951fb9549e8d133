#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamo::engine {

class LogSink;

// One connection of one endpoint. Ids are local to the transport that issued them (the server's
// id for a client is not the client's id for the server) and are never reused by it, so a stale
// id simply names no connection. Zero is "no connection".
struct ConnectionId {
  std::uint32_t value = 0;

  explicit operator bool() const { return value != 0; }
  friend auto operator<=>(ConnectionId, ConnectionId) = default;
};

enum class Channel : std::uint8_t {
  ReliableOrdered,  // arrives exactly once, in the order sent
  Unreliable,       // may be lost, duplicated or reordered; never delayed behind lost data
};

enum class DisconnectReason : std::uint8_t {
  Closed,            // the other side closed the connection
  ClosedLocally,     // this side called Disconnect or Close
  TimedOut,          // nothing heard for timeoutSeconds (also: a connect attempt nobody answered)
  Refused,           // nobody listens at the address
  Full,              // the server already holds maxConnections
  HandshakeTimeout,  // the server's layer above did not Accept within handshakeSeconds
};

enum class ConnectionState : std::uint8_t {
  None,        // unknown id, or the connection has ended
  Connecting,  // client side: asked, no answer yet
  Pending,     // server side: connected, waiting for Accept
  Connected,
};

enum class SendResult : std::uint8_t {
  Sent,
  UnknownConnection,  // no such connection (or it has ended)
  NotConnected,       // the connection is still connecting
  TooLarge,           // over maxMessageSize; nothing was sent
  Failed,             // the library refused it (out of memory, queue limits)
};

const char* ChannelName(Channel channel);
const char* DisconnectReasonName(DisconnectReason reason);
const char* SendResultName(SendResult result);

struct TransportEvent {
  enum class Type : std::uint8_t { Connected, Disconnected, Data };

  Type type = Type::Data;
  ConnectionId connection;
  DisconnectReason reason = DisconnectReason::Closed;  // Disconnected only
  Channel channel = Channel::ReliableOrdered;          // Data only
  std::vector<std::uint8_t> bytes;                     // Data only
};

struct TransportSettings {
  // Incoming connections a listening endpoint holds, pending ones included; one more asking is
  // refused with Full. Also bounds the outgoing connections of a client endpoint.
  int maxConnections = 16;
  // Largest message on either channel, in bytes. Bigger sends are refused with TooLarge;
  // bigger incoming messages are dropped with a log line.
  std::size_t maxMessageSize = 64 * 1024;
  // A connection that hears nothing this long is dropped as TimedOut (on both sides, as each
  // stops hearing the other). Also the longest a connect attempt waits for an answer.
  double timeoutSeconds = 10.0;
  // A new incoming connection stays Pending until Accept; after this long it is dropped with
  // HandshakeTimeout (the client sees the same reason). ENet: also the longest a connection
  // attempt that stops half-way holds a peer slot.
  double handshakeSeconds = 5.0;
  // An idle connection sends a keep-alive this often so the other side keeps hearing it
  // (ENet: when nothing it sent awaits an acknowledgement). Keep it well below timeoutSeconds.
  double keepAliveSeconds = 0.5;
  // ENet: peers taken from one IP address (players behind one router); more get no answer.
  int maxConnectionsPerAddress = 4;
  // ENet: bytes a peer may have waiting for delivery (out of order, partly reassembled) before
  // ENet drops them; bounds what one peer can make us hold.
  std::size_t maxBufferedBytes = 1024 * 1024;
};

// Outcome of Listen and Connect: success, or a message naming the problem.
struct [[nodiscard]] TransportResult {
  ConnectionId connection;  // Connect only: the new connection
  std::string error;        // empty on success

  bool Ok() const { return error.empty(); }
  static TransportResult Fail(std::string message) { return {{}, std::move(message)}; }
};

// A message transport between endpoints: a listening server endpoint takes connections, a
// client endpoint makes them. Nothing happens between calls to Service(now), which does all
// I/O and timers with the caller's clock, and appends events that the caller drains with Poll.
//
// Contract for the layer above:
// - Every id returned by Connect, and every id announced by a Connected event, ends with
//   exactly one Disconnected event; after it, no event names that id again.
// - A client's connection reports Connected once the server has admitted it (not Full);
//   Send before that returns NotConnected.
// - On a server, a Connected connection is Pending: data flows both ways (so a handshake can
//   run on top), but unless Accept is called within handshakeSeconds it is dropped.
// - Reliable messages sent before Disconnect are still delivered to the other side before it
//   sees Closed; unreliable ones may not be.
// - Listen comes before any Connect and happens once per transport.
// Network input never crashes the receiver: malformed or oversized traffic is dropped and,
// when a log sink was given, reported.
class Transport {
 public:
  explicit Transport(TransportSettings settings = {}, LogSink* log = nullptr);
  virtual ~Transport() = default;
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  // Starts taking connections at the address.
  virtual TransportResult Listen(std::string_view address) = 0;
  // Starts connecting to the address; the outcome comes as a Connected or Disconnected event.
  virtual TransportResult Connect(std::string_view address) = 0;
  // Admits a Pending connection; no-op for any other id.
  virtual void Accept(ConnectionId connection) = 0;
  virtual SendResult Send(ConnectionId connection, Channel channel, std::span<const std::uint8_t> bytes) = 0;
  // Ends the connection; the other side sees Closed, this side gets Disconnected(ClosedLocally).
  virtual void Disconnect(ConnectionId connection) = 0;
  // Ends every connection as Disconnect does and stops listening.
  virtual void Close() = 0;
  // Does the I/O and timers due at `now` (seconds, any origin, never decreasing).
  virtual void Service(double now) = 0;
  // Pushes out what Send queued without waiting for the next Service.
  virtual void Flush() {}

  virtual ConnectionState State(ConnectionId connection) const = 0;
  virtual std::string RemoteAddress(ConnectionId connection) const = 0;
  // The address this endpoint listens at (with the port the system chose for port 0), or empty.
  virtual std::string LocalAddress() const = 0;

  // Takes the oldest event; false when there is none.
  bool Poll(TransportEvent& event);
  const TransportSettings& Settings() const { return _settings; }

 protected:
  void PushConnected(ConnectionId connection);
  void PushDisconnected(ConnectionId connection, DisconnectReason reason);
  void PushData(ConnectionId connection, Channel channel, std::vector<std::uint8_t> bytes);
  void Warn(const std::string& text) const;
  ConnectionId NextConnectionId() { return ConnectionId{_nextConnection++}; }

  TransportSettings _settings;
  LogSink* _log = nullptr;

 private:
  std::deque<TransportEvent> _events;
  std::uint32_t _nextConnection = 1;
};

}  // namespace tamo::engine

template <>
struct std::hash<tamo::engine::ConnectionId> {
  std::size_t operator()(tamo::engine::ConnectionId id) const noexcept {
    return std::hash<std::uint32_t>{}(id.value);
  }
};
