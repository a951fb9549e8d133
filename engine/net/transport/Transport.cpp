/*
 * Holds what transports share: names for the enums, checked settings, and the event queue between
 * a transport and the layer above. A derived transport appends events through the Push methods,
 * and Poll hands them out first in, first out.
 */
#include "engine/net/transport/Transport.h"

#include <algorithm>

#include "engine/core/LogSink.h"

namespace tamo::engine {

// The switch has no default, so compilers can warn about an unhandled enumerator; a value outside
// the enum falls through to "?". The two functions below work the same way.
const char* ChannelName(Channel channel) {
  switch (channel) {
    case Channel::ReliableOrdered:
      return "ReliableOrdered";
    case Channel::Unreliable:
      return "Unreliable";
  }
  return "?";
}

const char* DisconnectReasonName(DisconnectReason reason) {
  switch (reason) {
    case DisconnectReason::Closed:
      return "Closed";
    case DisconnectReason::ClosedLocally:
      return "ClosedLocally";
    case DisconnectReason::TimedOut:
      return "TimedOut";
    case DisconnectReason::Refused:
      return "Refused";
    case DisconnectReason::Full:
      return "Full";
    case DisconnectReason::HandshakeTimeout:
      return "HandshakeTimeout";
  }
  return "?";
}

const char* SendResultName(SendResult result) {
  switch (result) {
    case SendResult::Sent:
      return "Sent";
    case SendResult::UnknownConnection:
      return "UnknownConnection";
    case SendResult::NotConnected:
      return "NotConnected";
    case SendResult::TooLarge:
      return "TooLarge";
    case SendResult::Failed:
      return "Failed";
  }
  return "?";
}

Transport::Transport(TransportSettings settings, LogSink* log) : _settings(settings), _log(log) {
  // Settings come from configuration files too; a nonsense value would make every connection
  // fail in ways that are hard to trace back, so it is raised to the smallest working one.
  auto atLeast = [this](auto& value, auto minimum, const char* name) {
    // Written as a negated comparison so that NaN, which fails any ordering test, is replaced too.
    // A maxConnections of 0 becomes 1.
    if (!(value >= minimum)) {
      Warn(std::string("transport setting ") + name + " is out of range; using the smallest allowed value");
      value = minimum;
    }
  };
  atLeast(_settings.maxConnections, 1, "maxConnections");
  atLeast(_settings.maxMessageSize, std::size_t{1}, "maxMessageSize");
  atLeast(_settings.timeoutSeconds, 0.01, "timeoutSeconds");
  atLeast(_settings.handshakeSeconds, 0.01, "handshakeSeconds");
  atLeast(_settings.keepAliveSeconds, 0.001, "keepAliveSeconds");
  atLeast(_settings.maxConnectionsPerAddress, 1, "maxConnectionsPerAddress");
  // Must follow the maxMessageSize check, whose corrected value is the minimum here. With a
  // message limit of 65536, a buffer setting of 1000 is raised to 65536, so one full message fits.
  atLeast(_settings.maxBufferedBytes, _settings.maxMessageSize, "maxBufferedBytes");
}

bool Transport::Poll(TransportEvent& event) {
  // The caller's event is left untouched when the queue is empty.
  if (_events.empty()) return false;
  event = std::move(_events.front());
  _events.pop_front();
  return true;
}

void Transport::PushConnected(ConnectionId connection) {
  TransportEvent event;
  event.type = TransportEvent::Type::Connected;
  event.connection = connection;
  _events.push_back(std::move(event));
}

void Transport::PushDisconnected(ConnectionId connection, DisconnectReason reason) {
  TransportEvent event;
  event.type = TransportEvent::Type::Disconnected;
  event.connection = connection;
  event.reason = reason;
  _events.push_back(std::move(event));
}

void Transport::PushData(ConnectionId connection, Channel channel, std::vector<std::uint8_t> bytes) {
  TransportEvent event;
  event.type = TransportEvent::Type::Data;
  event.connection = connection;
  event.channel = channel;
  // The buffer is taken by value and moved on, so a caller that moves its bytes in pays for no
  // copy.
  event.bytes = std::move(bytes);
  _events.push_back(std::move(event));
}

void Transport::Warn(const std::string& text) const {
  // Without a log sink the warning is dropped silently.
  if (_log) _log->Write(LogType::Warning, text);
}

}  // namespace tamo::engine
