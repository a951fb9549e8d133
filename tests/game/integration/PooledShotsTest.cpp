// A fight in the shipped online scene: its pool manager serves every device's bullets and
// its local effects every client's impacts, and the shots still go in the compact batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "ShotRangeSupport.h"
#include "game/core/PoolManager.h"
#include "game/core/PooledObject.h"
#include "game/projectiles/BulletHits.h"
#include "game/projectiles/BulletImpactPool.h"

namespace tamo::integrationtest {
namespace {

constexpr const char* kPistolBulletAsset = "80ad889e9d550a0095c41da246c04c06";  // templates/PlayerBullet

TEST(PooledShots, AFightsBulletsAndImpactsComeFromEachDevicesPools) {
  CombatSession session(2, true);
  ShotRange range;
  range.Count(session);
  ASSERT_NO_FATAL_FAILURE(session.Start());
  session.BeginFight();
  for (GameDevice* device : session.Devices()) {
    PoolManager* pools = PoolManager::Instance(device->runtime);
    ASSERT_NE(pools, nullptr);
    ASSERT_NE(pools->NetworkedPool(kPistolBulletAsset), nullptr);
    ASSERT_NE(BulletImpactPool::Instance(device->runtime), nullptr);
  }
  ASSERT_NO_FATAL_FAILURE(range.Open(session));
  CountingTransport* counter = range.counter;
  int impactsOnClient = 0;
  GameDevice& shooter = *session.clients[0];
  BulletImpactWatch::Of(shooter.runtime).onImpact = [&](const Bullet&, BulletImpact::ImpactType) {
    ++impactsOnClient;
  };

  BulletImpactPool* impacts = BulletImpactPool::Instance(shooter.runtime);
  size_t impactsOut = 0;  // the most the client's impact pool had out at once
  session.GiveStick(0);
  std::set<std::uint32_t> shots;          // the server's network ids
  std::set<const Bullet*> serverObjects;  // the objects that carried them
  std::set<const Bullet*> clientObjects;
  for (int frame = 0; frame < 150; ++frame) {
    session.Step();
    for (Bullet* bullet : session.ServerBulletsOf("client0")) {
      shots.insert(bullet->NetId());
      serverObjects.insert(bullet);
      EXPECT_NE(bullet->Owner().GetComponent<PooledObject>(), nullptr) << "a shot was cloned";
    }
    for (Bullet* bullet : shooter.runtime.FindObjectsOfType<Bullet>()) {
      clientObjects.insert(bullet);
      EXPECT_NE(bullet->Owner().GetComponent<PooledObject>(), nullptr) << "a copy was cloned";
    }
    impactsOut = std::max(impactsOut, impacts->usedList.size());
  }
  ASSERT_GE(shots.size(), 6u) << session.Logs();
  // Each shot ends at the grunt within a few frames, so the pools hand the same few out again.
  EXPECT_LT(serverObjects.size(), shots.size());
  EXPECT_LT(clientObjects.size(), shots.size());
  EXPECT_EQ(counter->sent[engine::MessageKind::Spawn], 0) << "a shot went in the full form";
  EXPECT_GE(counter->sent[engine::MessageKind::CompactSpawns], 1);

  // The client's copies showed their hits from its impact pool, and the impacts went back.
  EXPECT_GE(impactsOnClient, 4);
  EXPECT_GE(impactsOut, 1u);
  // The stick goes, the last shots end, and their impacts are back a moment later.
  shooter.Do([&] {
    for (StickControllerBase* stick : shooter.runtime.FindObjectsOfType<StickControllerBase>())
      shooter.runtime.Destroy(&stick->Owner());
  });
  session.StepSeconds(1);
  EXPECT_TRUE(impacts->usedList.empty());
  EXPECT_EQ(impacts->freeList.size(), static_cast<size_t>(impacts->size));
  for (GameDevice* device : session.Devices())
    for (const auto& entry : device->log.Entries()) EXPECT_EQ(entry.type, engine::LogType::Log) << entry.text;
}

}  // namespace
}  // namespace tamo::integrationtest
