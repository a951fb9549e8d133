/*
 * Helpers for transport tests: they send text over a connection and collect what an endpoint
 * reports back. A test sends, lets the transport run, then drains it into an EventLog, whose
 * queries filter the one stored list and keep arrival order. Nothing empties that list, so
 * repeated drains add up. The PrintTo overloads sit in the namespace of the types they print
 * because GoogleTest finds them by argument-dependent lookup.
 */
#pragma once

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/transport/Transport.h"

namespace tamo::engine::testing {

inline std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }
inline std::string Text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

inline SendResult SendText(Transport& transport, ConnectionId connection, Channel channel,
                           std::string_view text) {
  // The buffer is a local and is gone once this function returns, so it has to outlast the Send
  // call and no more.
  std::vector<std::uint8_t> bytes = Bytes(text);
  return transport.Send(connection, channel, bytes);
}

// Everything one endpoint reported, drained after each service.
struct EventLog {
  std::vector<TransportEvent> events;

  void Drain(Transport& transport) {
    TransportEvent event;
    while (transport.Poll(event)) events.push_back(std::move(event));
  }
  // The pointers refer to elements of events. A later Drain may grow that vector and leave them
  // dangling, so use the result before draining again.
  std::vector<const TransportEvent*> Of(TransportEvent::Type type) const {
    std::vector<const TransportEvent*> found;
    for (const TransportEvent& event : events) {
      if (event.type == type) found.push_back(&event);
    }
    return found;
  }
  std::vector<ConnectionId> Connected() const {
    std::vector<ConnectionId> ids;
    for (const TransportEvent* event : Of(TransportEvent::Type::Connected)) ids.push_back(event->connection);
    return ids;
  }
  std::vector<DisconnectReason> Disconnects(ConnectionId connection) const {
    std::vector<DisconnectReason> reasons;
    for (const TransportEvent* event : Of(TransportEvent::Type::Disconnected)) {
      if (event->connection == connection) reasons.push_back(event->reason);
    }
    return reasons;
  }
  // Texts received on a channel, in arrival order.
  std::vector<std::string> Texts(Channel channel) const {
    std::vector<std::string> texts;
    for (const TransportEvent* event : Of(TransportEvent::Type::Data)) {
      if (event->channel == channel) texts.push_back(Text(event->bytes));
    }
    return texts;
  }
};

}  // namespace tamo::engine::testing

namespace tamo::engine {
// Readable names in assertion messages.
inline void PrintTo(DisconnectReason reason, std::ostream* out) { *out << DisconnectReasonName(reason); }
inline void PrintTo(SendResult result, std::ostream* out) { *out << SendResultName(result); }
inline void PrintTo(ConnectionId id, std::ostream* out) { *out << "connection " << id.value; }
}  // namespace tamo::engine
