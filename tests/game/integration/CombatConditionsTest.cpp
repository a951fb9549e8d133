// A fight under the match's conditions: cease fire, a paused game and a lossy network.
#include <gtest/gtest.h>

#include <map>

#include "CombatTestSupport.h"
#include "engine/ecs/World.h"
#include "game/enemies/Health.h"

namespace tamo::integrationtest {
namespace {

// Each test starts a session of a host and two clients, brings about a fight, changes one
// condition on the server or the network, and compares what the devices hold before and after. The
// first two tests use ExchangeFire to set up a lasting duel and wait for BothSidesFiring, so that
// the condition catches bullets of both sides in mid-air. The last builds its own fight, to the
// death. Match changes go through the host, and the checks then read the clients' copies as well.
class CombatConditionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(session.Start());
    session.BeginFight();
  }
  // client0 shoots at a tough grunt 6 m north; the grunt shoots back.
  Enemy_Grunt* ExchangeFire() {
    // EXPECT rather than ASSERT, because a fatal assertion can only return from a void function
    // and this one returns the grunt.
    EXPECT_NO_FATAL_FAILURE(session.Spread("client0", {0, 0, -6}));
    Enemy_Grunt* grunt = session.SpawnGrunt({0, 0, 0});
    if (!grunt) return nullptr;
    session.Step();
    session.host->Do([&] {
      Health* health = session.host->runtime.Ecs().Get<Health>(grunt->Entity());
      // Health is held both in the ECS component and on the grunt, so both are raised to 1000. At
      // 10 a hit, that lasts a hundred hits instead of the four that kill a usual grunt of 40.
      health->Value = health->Max = 1000;
      grunt->MaxHP = 1000;
      grunt->SetHP(1000);
    });
    // The stick comes last, so the client opens fire only once the grunt is tough enough.
    session.GiveStick(0);
    return grunt;
  }
  // Both sides have a bullet in flight on the server.
  bool BothSidesFiring() {
    bool player = false, enemy = false;
    // A bullet without the "Enemy" tag counts as a player's.
    for (Bullet* bullet : session.host->runtime.FindObjectsOfType<Bullet>())
      (bullet->Owner().CompareTag("Enemy") ? enemy : player) = true;
    return player && enemy;
  }
  CombatSession session;
};

TEST_F(CombatConditionsTest, CeaseFireStopsEveryHitWhileBulletsFlyOn) {
  Enemy_Grunt* grunt = ExchangeFire();
  ASSERT_NE(grunt, nullptr) << session.Logs();
  ASSERT_TRUE(session.StepUntil([&] { return BothSidesFiring(); }, 600)) << session.Logs();
  session.host->Do([&] { session.host->Match()->SetCeaseFire(true); });
  // Read with no frame after the cease fire began, so a hit landing even in the very next frame
  // would show as a difference.
  const float gruntHealth = grunt->HP();
  std::map<GameDevice*, std::vector<std::string>> health;
  for (GameDevice* device : session.Devices()) health[device] = session.HealthEverywhere(*device);

  session.StepSeconds(3);
  EXPECT_FLOAT_EQ(grunt->HP(), gruntHealth);
  for (GameDevice* device : session.Devices()) EXPECT_EQ(session.HealthEverywhere(*device), health[device]);
  // An empty list also shows that nobody fired new bullets late in the cease fire.
  EXPECT_TRUE(session.host->runtime.FindObjectsOfType<Bullet>().empty())
      << "the bullets flew out their lives";

  // The fight goes on: hits land again.
  session.host->Do([&] { session.host->Match()->SetCeaseFire(false); });
  ASSERT_TRUE(session.StepUntil([&] { return grunt->HP() < gruntHealth; }, 300)) << session.Logs();
}

TEST_F(CombatConditionsTest, APausedGameFreezesBulletsAndTheirLifetimes) {
  ASSERT_NE(ExchangeFire(), nullptr) << session.Logs();
  ASSERT_TRUE(session.StepUntil([&] { return BothSidesFiring(); }, 600)) << session.Logs();
  session.host->Do([&] { session.host->Match()->PauseGame(true); });
  session.Step(10);  // the clients hear of it
  // Bullets are keyed by network id, so each can be found again later without holding a pointer to
  // an object that may be gone.
  auto where = [](GameDevice& device) {
    std::map<std::uint32_t, Vector3> positions;
    for (Bullet* bullet : device.runtime.FindObjectsOfType<Bullet>())
      positions[bullet->NetId()] = bullet->BodyPosition();
    return positions;
  };
  std::map<GameDevice*, std::map<std::uint32_t, Vector3>> frozen;
  for (GameDevice* device : session.Devices()) frozen[device] = where(*device);
  // Without a bullet in the air the comparisons below would pass without testing anything.
  ASSERT_FALSE(frozen[session.host.get()].empty());

  // Longer than any of these bullets lives.
  session.StepSeconds(3);
  for (GameDevice* device : session.Devices()) {
    SCOPED_TRACE(device->runtime.Prefs().GetString("playerID"));
    const auto now = where(*device);
    // Equal counts together with every old id still present mean that no bullet vanished and none
    // was fired during the pause.
    ASSERT_EQ(now.size(), frozen[device].size());
    for (const auto& [id, position] : frozen[device]) {
      ASSERT_TRUE(now.contains(id)) << id;
      EXPECT_LT(Vector3::Distance(now.at(id), position), 1e-4f) << id;
    }
  }

  session.host->Do([&] { session.host->Match()->PauseGame(false); });
  session.Step(10);
  const auto moving = where(*session.host);
  size_t moved = 0;
  // A bullet that has hit something or expired within these ten frames is gone from the map, which
  // proves the game resumed just as well as movement does.
  for (const auto& [id, position] : frozen[session.host.get()])
    if (!moving.contains(id) || Vector3::Distance(moving.at(id), position) > 0.1f) ++moved;
  EXPECT_EQ(moved, frozen[session.host.get()].size());
  // New bullets may be flying by now, so the check looks for the frozen ids instead of expecting
  // no bullets at all.
  session.StepSeconds(3);
  for (const auto& [id, position] : frozen[session.host.get()])
    EXPECT_FALSE(where(*session.host).contains(id)) << "bullet " << id << " outlived its life";
}

// Both clients fight two grunts over a link that loses one packet in ten: in the end every
// device agrees on the players' health, the kills and that the grunts are dead.
TEST_F(CombatConditionsTest, AFightUnderLossEndsWithTheSameRecordsOnEveryDevice) {
  // Set after SetUp, so the session starts under its usual conditions, while placing, spawning and
  // fighting all run over the lossy link.
  session.network.SetConditions({.loss = 0.1, .delay = 0.02, .jitter = 0.01});
  ASSERT_NO_FATAL_FAILURE(session.Place("host", {-8.5f, 0, -8.5f}));
  ASSERT_NO_FATAL_FAILURE(session.Place("client0", {-3, 0, -6}));
  ASSERT_NO_FATAL_FAILURE(session.Place("client1", {3, 0, -6}));
  // Ids are kept instead of pointers, because the grunts are destroyed during the fight.
  std::vector<std::uint32_t> grunts;
  // Each grunt stands 5 m north of one client's player, at the same x.
  for (Vector3 spot : {Vector3{-3, 0, -1}, Vector3{3, 0, -1}}) {
    Enemy_Grunt* grunt = session.SpawnGrunt(spot, Behavior::AGRESSIVE);
    ASSERT_NE(grunt, nullptr);
    grunts.push_back(grunt->NetId());
  }
  session.GiveStick(0);
  session.GiveStick(1);
  MatchManager* match = session.host->Match();
  // Only the server's copies are watched here, for up to thirty seconds; the clients may still be
  // behind when this ends.
  ASSERT_TRUE(session.StepUntil(
      [&] {
        for (std::uint32_t id : grunts)
          if (CombatSession::EnemyWithNetId(*session.host, id)) return false;
        return true;
      },
      30 * 60))
      << session.Logs();
  // Gives updates lost or delayed on the way time to reach the clients before the records are
  // compared.
  session.StepSeconds(3);

  int kills = 0;
  for (const char* id : {"client0", "client1"}) {
    SCOPED_TRACE(id);
    const int count = match->GetPlayerData(id).killCount;
    kills += count;
    GameDevice& owner = *session.clients[id == std::string("client0") ? 0 : 1];
    // The last count shown on the client's own screen must match the server's; a client that was
    // never shown a kill counts as zero.
    EXPECT_EQ(owner.ui.kills.empty() ? 0 : owner.ui.kills.back(), count);
  }
  // Only the sum is fixed: one client may take both grunts, giving 2 and 0.
  EXPECT_EQ(kills, 2);
  EXPECT_EQ(match->GetPlayerData("host").killCount, 0);
  const std::vector<std::string> health = session.HealthEverywhere(*session.host);
  // HealthEverywhere skips players a device does not have, so the size is checked before this list
  // serves as the reference for all devices.
  ASSERT_EQ(health.size(), 3u);
  for (GameDevice* device : session.Devices()) {
    SCOPED_TRACE(device->runtime.Prefs().GetString("playerID"));
    EXPECT_EQ(CombatSession::EnemiesOn(*device), 0u);
    EXPECT_EQ(session.HealthEverywhere(*device), health);
  }
}

}  // namespace
}  // namespace tamo::integrationtest
