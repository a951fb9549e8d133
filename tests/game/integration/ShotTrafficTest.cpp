// A real shot leaves the muzzle a unit above the floor; it still reaches the clients in the
// compact batch, and their copies fly at the muzzle's height again.
#include <gtest/gtest.h>

#include <map>

#include "ShotRangeSupport.h"

namespace tamo::integrationtest {
namespace {

TEST(ShotTraffic, ShotsFromTheMuzzleGoInTheCompactBatchAndFlyAtItsHeightEverywhere) {
  CombatSession session(2);
  ShotRange range;
  range.Count(session);
  ASSERT_NO_FATAL_FAILURE(session.Start());
  session.BeginFight();
  ASSERT_NO_FATAL_FAILURE(range.Open(session));
  CountingTransport* counter = range.counter;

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
