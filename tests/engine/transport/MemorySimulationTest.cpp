/*
 * Checks how the memory network treats traffic under loss, delay, jitter, duplication and
 * reordering. RunTraffic plays a whole session on simulated time and returns what the server
 * received, which the tests compare with the numbered texts that were sent. The reliable channel
 * must deliver the exact list whatever the link does, while the unreliable one shows the link's
 * faults. The last two tests step the clock by hand, to check exact delivery times and conditions
 * set for a single link.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/net/transport/MemoryTransport.h"
#include "tests/engine/transport/TransportTestSupport.h"

namespace tamo::engine {
namespace {

using testing::EventLog;
using testing::SendText;

struct Traffic {
  std::vector<std::string> reliable;  // as received, in order
  std::vector<std::string> unreliable;
  bool stayedConnected = false;
};

// Connects a client to a server over a link with the given conditions, then sends `count`
// messages on each channel, one pair per frame, and collects what arrived once all has landed.
Traffic RunTraffic(std::uint64_t seed, const LinkConditions& conditions, int count = 300) {
  // The seed decides the network's random choices, so one seed with the same conditions repeats
  // the same run.
  MemoryNetwork network(seed);
  network.SetConditions(conditions);
  MemoryTransport server(network);
  MemoryTransport client(network);
  EXPECT_TRUE(server.Listen("host").Ok());
  ConnectionId id = client.Connect("host").connection;
  EventLog serverLog;
  EventLog clientLog;
  double now = 0;
  // The clock moves before both ends are serviced with the same time. Logs are drained every step,
  // so they keep the order of arrival.
  auto step = [&] {
    now += 1.0 / 60.0;
    client.Service(now);
    server.Service(now);
    clientLog.Drain(client);
    serverLog.Drain(server);
  };
  while (client.State(id) != ConnectionState::Connected && now < 5) step();
  // Accepted so that the connection does not stay Pending and run into the handshake limit during
  // the run.
  for (ConnectionId incoming : serverLog.Connected()) server.Accept(incoming);
  // One pair per frame makes 300 messages last 5 simulated seconds, so packets that are delayed by
  // a few frames can be overtaken by later ones.
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(SendText(client, id, Channel::ReliableOrdered, "r" + std::to_string(i)), SendResult::Sent);
    EXPECT_EQ(SendText(client, id, Channel::Unreliable, "u" + std::to_string(i)), SendResult::Sent);
    step();
  }
  for (int i = 0; i < 120; ++i) step();  // two seconds for the last resends to land

  Traffic traffic;
  traffic.reliable = serverLog.Texts(Channel::ReliableOrdered);
  traffic.unreliable = serverLog.Texts(Channel::Unreliable);
  // Both ends have to agree: the client is still connected, and the server has logged no
  // disconnect.
  traffic.stayedConnected = client.State(id) == ConnectionState::Connected &&
                            serverLog.Of(TransportEvent::Type::Disconnected).empty();
  return traffic;
}

// Builds the list a perfect channel would deliver: "r" and 3 give r0, r1, r2.
std::vector<std::string> Numbered(const char* prefix, int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back(prefix + std::to_string(i));
  return texts;
}

// Drops the one-letter prefix so that order is judged by number; compared as text, "u10" would
// come before "u9".
int Index(const std::string& text) { return std::stoi(text.substr(1)); }

LinkConditions Lossy() {
  LinkConditions conditions;
  conditions.loss = 0.1;
  conditions.delay = 0.15;
  // Three frames of 1/60 s, which is enough for packets sent a frame apart to change places.
  conditions.jitter = 0.05;
  return conditions;
}

TEST(MemorySimulationTest, ReliableArrivesOnceInOrderUnderLossWhileUnreliableLosesSome) {
  Traffic traffic = RunTraffic(7, Lossy());
  EXPECT_TRUE(traffic.stayedConnected);
  // Comparing the full list catches a lost, repeated or misplaced message at once.
  EXPECT_EQ(traffic.reliable, Numbered("r", 300));
  EXPECT_LT(traffic.unreliable.size(), 300u);
  EXPECT_GT(traffic.unreliable.size(), 200u);  // about a tenth lost, not all
  std::set<std::string> distinct(traffic.unreliable.begin(), traffic.unreliable.end());
  EXPECT_EQ(distinct.size(), traffic.unreliable.size());
}

TEST(MemorySimulationTest, DuplicationAndReorderingShowOnlyOnUnreliable) {
  struct Case {
    const char* name;
    double duplicate;
    double reorder;
  };
  // Each case turns on one fault only, so the checks below also show that it does not cause the
  // other.
  for (const Case& c : {Case{"duplicate", 0.2, 0}, Case{"reorder", 0, 0.2}}) {
    SCOPED_TRACE(c.name);
    LinkConditions conditions;
    conditions.delay = 0.05;
    conditions.duplicate = c.duplicate;
    conditions.reorder = c.reorder;
    conditions.reorderDelay = 0.1;
    Traffic traffic = RunTraffic(11, conditions, 200);
    EXPECT_EQ(traffic.reliable, Numbered("r", 200));

    std::set<std::string> distinct(traffic.unreliable.begin(), traffic.unreliable.end());
    EXPECT_EQ(distinct.size(), 200u);  // nothing lost
    bool duplicated = traffic.unreliable.size() > distinct.size();
    // Equal neighbours still count as sorted, so a duplicate that lands right beside its original
    // is not taken for reordering.
    bool reordered =
        !std::is_sorted(traffic.unreliable.begin(), traffic.unreliable.end(),
                        [](const std::string& a, const std::string& b) { return Index(a) < Index(b); });
    EXPECT_EQ(duplicated, c.duplicate > 0);
    EXPECT_EQ(reordered, c.reorder > 0);
  }
}

TEST(MemorySimulationTest, JitterReordersUnreliableButNeverReliable) {
  LinkConditions conditions;
  conditions.delay = 0.1;
  conditions.jitter = 0.1;
  Traffic traffic = RunTraffic(3, conditions, 200);
  EXPECT_EQ(traffic.reliable, Numbered("r", 200));
  // Without loss or duplication every message arrives exactly once, so only the order can differ.
  EXPECT_EQ(traffic.unreliable.size(), 200u);
  EXPECT_FALSE(
      std::is_sorted(traffic.unreliable.begin(), traffic.unreliable.end(),
                     [](const std::string& a, const std::string& b) { return Index(a) < Index(b); }));
}

TEST(MemorySimulationTest, SameSeedSameTrafficOtherSeedOtherTraffic) {
  LinkConditions conditions = Lossy();
  conditions.duplicate = 0.05;
  conditions.reorder = 0.05;
  Traffic first = RunTraffic(99, conditions);
  Traffic again = RunTraffic(99, conditions);
  Traffic other = RunTraffic(100, conditions);
  EXPECT_EQ(first.unreliable, again.unreliable);
  EXPECT_EQ(first.reliable, again.reliable);
  // Only the unreliable lists are compared across seeds; the reliable ones should be the same
  // whatever the seed.
  EXPECT_NE(first.unreliable, other.unreliable);
}

// The delay applies to each direction. The request leaves at 0 and is due at 0.25, so the server
// sees nothing at 0.24. It answers at 0.25, and that answer is due at 0.5, so the client is still
// Connecting at 0.49.
TEST(MemorySimulationTest, DelayHoldsPacketsUntilTheirTime) {
  MemoryNetwork network;
  LinkConditions conditions;
  conditions.delay = 0.25;
  network.SetConditions(conditions);
  MemoryTransport server(network);
  MemoryTransport client(network);
  ASSERT_TRUE(server.Listen("host").Ok());
  ConnectionId id = client.Connect("host").connection;
  EventLog serverLog;
  server.Service(0.24);
  serverLog.Drain(server);
  EXPECT_TRUE(serverLog.Connected().empty());
  server.Service(0.25);
  serverLog.Drain(server);
  EXPECT_EQ(serverLog.Connected().size(), 1u);
  client.Service(0.49);
  EXPECT_EQ(client.State(id), ConnectionState::Connecting);
  client.Service(0.5);
  EXPECT_EQ(client.State(id), ConnectionState::Connected);
}

TEST(MemorySimulationTest, LinkConditionsOverrideTheNetworksOnThatLinkOnly) {
  MemoryNetwork network;
  LinkConditions lossy;
  lossy.loss = 0.5;
  network.SetConditions(lossy);
  MemoryTransport server(network);
  MemoryTransport clean(network);
  MemoryTransport noisy(network);
  ASSERT_TRUE(server.Listen("host").Ok());
  // Set before Connect, so the handshake on this link is already free of loss; the other client
  // keeps the network's 0.5.
  network.SetLinkConditions(server, clean, LinkConditions{});
  ConnectionId cleanId = clean.Connect("host").connection;
  ConnectionId noisyId = noisy.Connect("host").connection;
  EventLog serverLog;
  // Almost three seconds, to give the handshake on the lossy link time to get through.
  for (double now = 0.1; now < 3; now += 0.1) {
    clean.Service(now);
    noisy.Service(now);
    server.Service(now);
  }
  serverLog.Drain(server);
  ASSERT_EQ(clean.State(cleanId), ConnectionState::Connected);
  ASSERT_EQ(noisy.State(noisyId), ConnectionState::Connected);
  for (int i = 0; i < 100; ++i) {
    SendText(clean, cleanId, Channel::Unreliable, "c");
    SendText(noisy, noisyId, Channel::Unreliable, "n");
  }
  // With no delay on either link, one service brings in everything that survived. About 50 of the
  // 100 "n" messages are expected, so the bound of 80 leaves wide room for chance.
  server.Service(3.1);
  serverLog.Drain(server);
  std::vector<std::string> received = serverLog.Texts(Channel::Unreliable);
  EXPECT_EQ(std::count(received.begin(), received.end(), "c"), 100);
  EXPECT_LT(std::count(received.begin(), received.end(), "n"), 80);
}

}  // namespace
}  // namespace tamo::engine
