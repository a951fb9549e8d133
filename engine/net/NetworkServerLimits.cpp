// How much one client may make the server do: the budgets each connection draws from, closing
// the connection that overspends, and the per-connection cap on refusal lines in the log.
#include <cstdio>

#include "engine/core/Runtime.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkServer.h"

namespace tamo::engine {
namespace {

// Each budget is a token bucket run on the runtime's unscaled clock: OpenLimits fills in the
// connection's two standing buckets, and the three Admit functions draw from buckets and answer
// whether the work may go on. A failed draw ends in CloseOverLimit, which logs the overrun and
// disconnects. Refuse limits log lines, not work: past the cap it only counts, and the count is
// written later by the next Refuse, by WriteDueRefusalCounts or on closing over a limit.
std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Steps are of 1024 and %g drops trailing zeros: 1536 reads "1.5 KB" and 512 reads "512 bytes".
std::string Bytes(double value) {
  if (value >= 1024.0 * 1024.0) return Figure(value / (1024.0 * 1024.0)) + " MB";
  if (value >= 1024.0) return Figure(value / 1024.0) + " KB";
  return Figure(value) + " bytes";
}

std::string RateText(const RateLimit& rate, const std::string& unit) {
  return Figure(rate.perSecond) + " " + unit + " a second (bursts of " + Figure(rate.burst) + ")";
}

}  // namespace

void NetworkServer::OpenLimits(NetworkConnection& connection) {
  double now = _runtime.Clock().UnscaledTime();
  connection._messages = TokenBucket(limits.messages, now);
  connection._reliableBytesOut = TokenBucket(limits.reliableBytesOut, now);
  connection._refusalsSince = now;
}

bool NetworkServer::AdmitMessage(const TransportEvent& event) {
  NetworkConnection* connection = FindConnection(event.connection);
  if (!connection || connection->_closing) return false;
  if (connection->_messages.Take(_runtime.Clock().UnscaledTime())) return true;
  CloseOverLimit(*connection, "it sent more than " + RateText(limits.messages, "messages"));
  return false;
}

bool NetworkServer::AdmitCommand(NetworkConnection& connection, const CallMessage& call,
                                 const NetMethod& method) {
  // A method without a declared rate, or a call from the host's own client, passes without a
  // bucket being made.
  if (!method.Rate() || connection.IsLocal()) return true;
  double now = _runtime.Clock().UnscaledTime();
  // Each method of each component of each object has its own bucket per connection. try_emplace
  // leaves an existing bucket alone, so later calls draw on what is left instead of starting full
  // again.
  auto [entry, added] =
      connection._commandRates.try_emplace({call.netId, call.component, call.method}, *method.Rate(), now);
  if (entry->second.Take(now)) return true;
  CloseOverLimit(connection, "it sent " + method.Name() + " more than " + RateText(*method.Rate(), "times"));
  return false;
}

bool NetworkServer::AdmitReliableSend(NetworkConnection& connection, std::size_t bytes) {
  if (connection._reliableBytesOut.Take(_runtime.Clock().UnscaledTime(), static_cast<double>(bytes)))
    return true;
  const RateLimit& rate = limits.reliableBytesOut;
  CloseOverLimit(connection, "it was to be sent more than " + Bytes(rate.perSecond) + " a second (" +
                                 Bytes(rate.burst) + " at once) of reliable messages");
  return false;
}

void NetworkServer::CloseOverLimit(NetworkConnection& connection, const std::string& what) {
  if (connection._closing) return;
  // Written first, so the log shows the outstanding refusals ahead of the line that closes the
  // connection.
  WriteUnwrittenRefusals(connection);
  _runtime.Log().Write(LogType::Error, "Closed " + connection.Describe() + ": " + what);
  Disconnect(connection);
}

void NetworkServer::Refuse(NetworkConnection& connection, std::string line) {
  double now = _runtime.Clock().UnscaledTime();
  if (now - connection._refusalsSince >= 1.0) {
    // The summary measures its span from _refusalsSince, so it has to be written before the window
    // is moved on.
    WriteUnwrittenRefusals(connection);
    connection._refusalsSince = now;
    connection._refusalsWritten = 0;
  }
  // With a cap of 5, the sixth line inside one window is counted but not written.
  if (connection._refusalsWritten >= limits.refusalLinesPerSecond) {
    ++connection._refusalsUnwritten;
    return;
  }
  ++connection._refusalsWritten;
  _runtime.Log().Write(LogType::Error, std::move(line));
}

void NetworkServer::WriteUnwrittenRefusals(NetworkConnection& connection) {
  if (connection._refusalsUnwritten == 0) return;
  double seconds = _runtime.Clock().UnscaledTime() - connection._refusalsSince;
  char span[32];
  std::snprintf(span, sizeof span, "%.1f", seconds);
  _runtime.Log().Write(LogType::Error, "Refused " + std::to_string(connection._refusalsUnwritten) +
                                           " more messages from " + connection.Describe() + " in " + span +
                                           " s");
  connection._refusalsUnwritten = 0;
}

void NetworkServer::WriteDueRefusalCounts() {
  double now = _runtime.Clock().UnscaledTime();
  for (auto& [id, connection] : _connections) {
    // Covers a connection that has gone quiet: without this its count would wait for a next
    // refusal that may not come.
    if (connection->_refusalsUnwritten == 0 || now - connection->_refusalsSince < 1.0) continue;
    WriteUnwrittenRefusals(*connection);
    connection->_refusalsSince = now;
    connection->_refusalsWritten = 0;
  }
}

}  // namespace tamo::engine
