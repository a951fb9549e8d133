/*
 * Simulates a network in memory: transports register as endpoints, bind addresses to listen at,
 * and exchange packets through one inbox per endpoint. Transmit applies the link's loss, delay and
 * disorder when a packet is sent and files it under its due time; TakeDue hands it over once the
 * receiver's clock gets there. Both sides must therefore use the same time base.
 */
#include "engine/net/transport/MemoryNetwork.h"

#include <algorithm>

#include "engine/net/transport/MemoryTransport.h"

namespace tamo::engine {

namespace {

// Ordering the pair makes a link the same in both directions: (7, 3) and (3, 7) share the key (3,
// 7).
std::pair<int, int> LinkKey(int a, int b) { return {std::min(a, b), std::max(a, b)}; }

// Uniform in [0, 1), with the full precision of a double.
double Unit(Random& random) { return static_cast<double>(random.Next() >> 11) * 0x1p-53; }

// A fraction of 0 draws no random number, and a fraction of 1 always succeeds because Unit stays
// below 1.
bool Chance(Random& random, double fraction) { return fraction > 0 && Unit(random) < fraction; }

}  // namespace

void MemoryNetwork::SetLinkConditions(const MemoryTransport& a, const MemoryTransport& b,
                                      const LinkConditions& conditions) {
  _links[LinkKey(a.EndpointId(), b.EndpointId())] = conditions;
}

void MemoryNetwork::ClearLinkConditions(const MemoryTransport& a, const MemoryTransport& b) {
  _links.erase(LinkKey(a.EndpointId(), b.EndpointId()));
}

size_t MemoryNetwork::InFlight() const {
  size_t count = 0;
  for (const auto& [endpoint, inbox] : _inboxes) count += inbox.size();
  return count;
}

int MemoryNetwork::Register() {
  int endpoint = _nextEndpoint++;
  _inboxes[endpoint];
  return endpoint;
}

// Undelivered packets to the endpoint go with its inbox; those it sent earlier stay in the inboxes
// of others.
void MemoryNetwork::Unregister(int endpoint) {
  _inboxes.erase(endpoint);
  Unbind(endpoint);
  std::erase_if(_links, [endpoint](const auto& entry) {
    return entry.first.first == endpoint || entry.first.second == endpoint;
  });
}

bool MemoryNetwork::Bind(std::string_view address, int endpoint) {
  // An address already taken keeps its listener, and the caller gets false.
  return _listeners.emplace(std::string(address), endpoint).second;
}

void MemoryNetwork::Unbind(int endpoint) {
  std::erase_if(_listeners, [endpoint](const auto& entry) { return entry.second == endpoint; });
}

int MemoryNetwork::Resolve(std::string_view address) const {
  auto found = _listeners.find(std::string(address));
  // 0 means nobody listens there, so no endpoint may have that number.
  return found == _listeners.end() ? 0 : found->second;
}

const LinkConditions& MemoryNetwork::ConditionsFor(int a, int b) const {
  auto found = _links.find(LinkKey(a, b));
  return found == _links.end() ? _conditions : found->second;
}

void MemoryNetwork::Deliver(MemoryPacket packet, double due) {
  auto inbox = _inboxes.find(packet.to);
  if (inbox == _inboxes.end()) return;  // the endpoint is gone: the packet falls on the floor
  // The running number breaks ties, so packets due at the same moment come out in the order they
  // were filed.
  inbox->second.emplace(Key{due, _nextPacket++}, std::move(packet));
}

void MemoryNetwork::Transmit(MemoryPacket packet, bool reliable, double now, double& reliableFloor) {
  const LinkConditions& link = ConditionsFor(packet.from, packet.to);
  double delay = std::max(0.0, link.delay);
  double jitter = std::max(0.0, link.jitter);
  auto oneWay = [&] { return delay + jitter * Unit(_random); };

  if (reliable) {
    // A cut link carries nothing; the connection times out instead.
    if (link.loss >= 1) return;
    // Each lost try costs the sender a round trip before it resends.
    double due = now + oneWay();
    // With a delay of 0.05 and a jitter of 0.01, each lost try adds 0.11. The cap ends the loop
    // when the loss is just below 1.
    for (int tries = 0; tries < 10000 && Chance(_random, link.loss); ++tries) due += 2 * delay + jitter;
    // Keeps reliable packets in order: after one due at 5.0, a packet drawn for 4.8 is moved to
    // 5.0 and follows it by its number.
    due = std::max(due, reliableFloor);
    reliableFloor = due;
    Deliver(std::move(packet), due);
    return;
  }

  if (Chance(_random, link.loss)) return;
  double due = now + oneWay();
  if (Chance(_random, link.reorder)) due += std::max(0.0, link.reorderDelay);
  // The copy draws its own delay and may arrive before the original.
  if (Chance(_random, link.duplicate)) Deliver(packet, now + oneWay());
  Deliver(std::move(packet), due);
}

std::vector<MemoryPacket> MemoryNetwork::TakeDue(int endpoint, double now) {
  std::vector<MemoryPacket> due;
  auto inbox = _inboxes.find(endpoint);
  if (inbox == _inboxes.end()) return due;
  auto& packets = inbox->second;
  // Relies on the inbox being sorted by due time: the first packet still in the future ends the
  // search.
  while (!packets.empty() && packets.begin()->first.first <= now) {
    due.push_back(std::move(packets.begin()->second));
    packets.erase(packets.begin());
  }
  return due;
}

}  // namespace tamo::engine
