// A real shot leaves the muzzle a unit above the floor; it still reaches the clients in the
// compact batch, and their copies fly at the muzzle's height again.
#include <gtest/gtest.h>

#include <map>

#include "CombatTestSupport.h"
#include "engine/net/NetMessages.h"
#include "engine/net/transport/MemoryTransport.h"

namespace tamo::integrationtest {
namespace {

// Counts the kinds of the messages the host's server hands its transport.
class CountingTransport : public engine::MemoryTransport {
 public:
  using MemoryTransport::MemoryTransport;
  engine::SendResult Send(engine::ConnectionId connection, engine::Channel channel,
                          std::span<const std::uint8_t> bytes) override {
    if (std::optional<engine::MessageKind> kind = engine::PeekKind(bytes)) ++sent[*kind];
    return MemoryTransport::Send(connection, channel, bytes);
  }
  std::map<engine::MessageKind, int> sent;
};

TEST(ShotTraffic, ShotsFromTheMuzzleGoInTheCompactBatchAndFlyAtItsHeightEverywhere) {
  CombatSession session(2);
  CountingTransport* counter = nullptr;
  session.host->manager->transportFactory = [&](const engine::TransportSettings& settings,
                                                engine::LogSink& sink) {
    auto transport = std::make_unique<CountingTransport>(session.network, settings, &sink);
    counter = transport.get();
    return transport;
  };
  ASSERT_NO_FATAL_FAILURE(session.Start());
  session.BeginFight();
  ASSERT_NO_FATAL_FAILURE(session.Spread("client0", {0, 0, -6}));
  Enemy_Grunt* grunt = session.SpawnGrunt({0, 0, -2});
  ASSERT_NE(grunt, nullptr);
  session.host->Do([&] {
    grunt->EquippedWeapon.reset();
    grunt->AllowDamage = false;
  });
  session.Step(30);
  ASSERT_NE(counter, nullptr);
  counter->sent.clear();

  session.GiveStick(0);
  std::map<std::uint32_t, Vector3> starts;  // the server's, by network id
  size_t copies = 0;
  for (int frame = 0; frame < 90; ++frame) {
    session.Step();
    for (Bullet* bullet : session.ServerBulletsOf("client0"))
      starts[bullet->NetId()] = bullet->entityPosition.Get();
    for (auto& client : session.clients)
      for (Bullet* bullet : client->runtime.FindObjectsOfType<Bullet>()) {
        auto start = starts.find(bullet->NetId());
        if (start == starts.end()) continue;
        ++copies;
        EXPECT_NEAR(bullet->entityPosition.Get().y, Bullet::kShotHeight, 1e-4f);
        EXPECT_LT(engine::ToGround(bullet->entityPosition.Get() - start->second).Magnitude(), 0.01f);
      }
  }
  ASSERT_GE(starts.size(), 4u) << session.Logs();
  EXPECT_EQ(counter->sent[engine::MessageKind::Spawn], 0) << "a shot went in the full form";
  EXPECT_GE(counter->sent[engine::MessageKind::CompactSpawns], 1);
  EXPECT_NEAR(starts.begin()->second.y, Bullet::kShotHeight, 0.01f);
  EXPECT_GE(copies, 1u);
}

}  // namespace
}  // namespace tamo::integrationtest
