// What a room change sends a client, against the host's cap on reliable bytes per client:
// the largest shipped room must come nowhere near the burst that closes a connection.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "IntegrationTestSupport.h"
#include "engine/net/transport/MemoryTransport.h"

namespace tamo::integrationtest {
namespace {

// The host's transport, counting the reliable bytes it sends.
class CountingTransport : public engine::MemoryTransport {
 public:
  CountingTransport(engine::MemoryNetwork& network, const engine::TransportSettings& settings,
                    engine::LogSink& sink, std::uint64_t& reliableBytes)
      : MemoryTransport(network, settings, &sink), _reliableBytes(reliableBytes) {}
  engine::SendResult Send(engine::ConnectionId connection, engine::Channel channel,
                          std::span<const std::uint8_t> bytes) override {
    if (channel == engine::Channel::ReliableOrdered) _reliableBytes += bytes.size();
    return MemoryTransport::Send(connection, channel, bytes);
  }

 private:
  std::uint64_t& _reliableBytes;
};

TEST(RoomChangeTraffic, TheLargestRoomReachesAClientFarBelowTheHostsBurstCap) {
  GameSession session(1, /*shippedOnlineScene=*/true);
  std::uint64_t sent = 0;
  session.host->manager->transportFactory = [&](const engine::TransportSettings& settings,
                                                engine::LogSink& sink) {
    return std::make_unique<CountingTransport>(session.network, settings, sink, sent);
  };
  ASSERT_NO_FATAL_FAILURE(session.Start());
  GameDevice& client = *session.clients[0];

  // The boss room holds the most enemies and objects of the shipped rooms.
  const std::string room = "Room10_Boss";
  const std::uint64_t before = sent;
  const size_t objectsBefore = client.runtime.ObjectCount();
  session.host->Do([&] { session.host->manager->ServerChangeScene(room); });
  ASSERT_TRUE(
      session.StepUntil([&] { return client.HasScene(room) && session.host->SceneLoadedCount(room) > 0; }));
  session.Step(30);  // the enemies' first states and movements after the change
  const std::uint64_t roomChange = sent - before;
  const auto& cap = session.host->Server().limits.reliableBytesOut;
  std::printf("room change to %s: %llu reliable bytes to the client; %zu objects added on it\n", room.c_str(),
              static_cast<unsigned long long>(roomChange), client.runtime.ObjectCount() - objectsBefore);
  EXPECT_GT(roomChange, 0u);
  EXPECT_LT(static_cast<double>(roomChange), cap.burst / 100) << "a hundredth of the burst";
  EXPECT_EQ(session.host->log.Count("Closed "), 0u);
  EXPECT_TRUE(client.Client().IsConnected());
}

}  // namespace
}  // namespace tamo::integrationtest
