#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Random.h"
#include "engine/net/transport/Transport.h"

namespace tamo::engine {

class MemoryTransport;

// How a simulated link treats the packets crossing it, in each direction.
struct LinkConditions {
  // Fraction of packets lost. Reliable ones are resent: each lost try costs a round trip.
  double loss = 0;
  double delay = 0;      // seconds one way
  double jitter = 0;     // extra delay, uniform in [0, jitter] seconds
  double duplicate = 0;  // fraction of unreliable packets that arrive twice
  double reorder = 0;    // fraction of unreliable packets held back by reorderDelay, behind later ones
  double reorderDelay = 0.05;
};

// What travels between memory endpoints. Internal to the memory transport.
struct MemoryPacket {
  enum class Kind : std::uint8_t { ConnectRequest, Welcome, Refuse, Close, KeepAlive, Data };

  Kind kind = Kind::Data;
  int from = 0;  // endpoint ids
  int to = 0;
  ConnectionId fromConnection;
  ConnectionId toConnection;  // zero while the sender does not know the receiver's id yet
  Channel channel = Channel::ReliableOrdered;
  DisconnectReason reason = DisconnectReason::Closed;  // Refuse and Close
  std::vector<std::uint8_t> bytes;
};

// An in-process wire shared by memory transports: it maps listening addresses to endpoints and
// carries packets with simulated loss, delay, jitter, duplication and reordering, drawn from its
// own seeded random source, so the same seed and the same calls give the same traffic. The owner
// (a test, or the app for the host's own client) keeps it alive longer than its transports.
//
// Time: a packet's due time is the sender's clock plus the link's delay, and the receiver takes
// it once its own clock reaches that. The endpoints' clocks must therefore run in step: a device
// made later than its peers (a late joiner in a test) has to be brought up to their time before
// it connects, or everything sent to it waits until its clock catches up.
class MemoryNetwork {
 public:
  explicit MemoryNetwork(std::uint64_t seed = 1) : _random(seed) {}
  MemoryNetwork(const MemoryNetwork&) = delete;
  MemoryNetwork& operator=(const MemoryNetwork&) = delete;

  // Conditions of every link that has none of its own.
  void SetConditions(const LinkConditions& conditions) { _conditions = conditions; }
  const LinkConditions& Conditions() const { return _conditions; }
  // Conditions of the link between two endpoints, both directions.
  void SetLinkConditions(const MemoryTransport& a, const MemoryTransport& b,
                         const LinkConditions& conditions);
  void ClearLinkConditions(const MemoryTransport& a, const MemoryTransport& b);

  // Packets on their way, all endpoints together.
  size_t InFlight() const;

 private:
  friend class MemoryTransport;

  int Register();
  void Unregister(int endpoint);
  bool Bind(std::string_view address, int endpoint);
  void Unbind(int endpoint);
  int Resolve(std::string_view address) const;  // 0 when nobody listens there
  // Sends one packet at the sender's time. `reliableFloor` is the due time of the sender's last
  // reliable packet on that connection: reliable packets never overtake each other.
  void Transmit(MemoryPacket packet, bool reliable, double now, double& reliableFloor);
  // The packets for an endpoint that are due at `now`, in arrival order.
  std::vector<MemoryPacket> TakeDue(int endpoint, double now);
  const LinkConditions& ConditionsFor(int a, int b) const;
  void Deliver(MemoryPacket packet, double due);

  using Key = std::pair<double, std::uint64_t>;  // due time, then send order

  Random _random;
  LinkConditions _conditions;
  std::map<std::pair<int, int>, LinkConditions> _links;
  std::unordered_map<std::string, int> _listeners;
  std::unordered_map<int, std::map<Key, MemoryPacket>> _inboxes;
  int _nextEndpoint = 1;
  std::uint64_t _nextPacket = 1;
};

}  // namespace tamo::engine
