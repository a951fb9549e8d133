// A player on its way back (a revive offer open, a revive or a Second Wind respawn under
// way) keeps the match from being lost; a declined offer or a player who left does not.
#include <gtest/gtest.h>

#include "IntegrationTestSupport.h"

namespace tamo::integrationtest {
namespace {

using Result = MatchManager::MatchResult;

// Stands in for an enemy of the room: the match needs only its handle.
class StandInEnemy : public engine::NetworkBehaviour {};

class ComebackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(session.Start());
    session.BeginFight();
    session.host->Do([&] {
      for (int i = 0; i < 5; ++i) {
        SceneObject* enemy = session.host->runtime.CreateObject("Enemy" + std::to_string(i));
        enemy->AddComponent<engine::NetworkIdentity>();
        enemies.push_back(enemy->AddComponent<StandInEnemy>());
        match().AddEnemy(enemies.back());
      }
    });
  }
  MatchManager& match() { return *session.host->Match(); }
  Result result() { return match().matchResult.Get(); }
  // One enemy dies while others remain: the end check runs with enemies left.
  void AnEnemyDies() {
    session.host->Do([&] {
      match().EnemyDied(enemies.back());
      enemies.pop_back();
    });
  }
  void UseUpRevive(const std::string& id) {
    session.host->Do([&] {
      MatchManager::PlayerData record = match().GetPlayerData(id);
      record.hasRevive = false;
      match().SetPlayerData(record);
    });
  }
  // Kills a player whose revive is spent; its device's revive check follows 3 s later.
  void KillForGood(const std::string& id) {
    UseUpRevive(id);
    session.Damage(id, 500);
    session.StepSeconds(3.5);
  }
  void AddSharedSecondWind() {
    session.OfferSkill("client0", "Second Wind");
    session.clients[0]->Do([&] { session.OwnCopy(0)->CmdAddSkill("Second Wind"); });
    session.Step(10);
  }

  GameSession session;
  std::vector<StandInEnemy*> enemies;
};

TEST_F(ComebackTest, AnOpenReviveOfferHoldsOffTheDefeatUntilItIsDeclined) {
  KillForGood("host");
  KillForGood("client1");
  EXPECT_EQ(result(), Result::NONE);  // client0 still stands
  session.Damage("client0", 500);
  session.StepSeconds(3.5);
  ASSERT_EQ(session.clients[0]->ui.Count("popup:RevivePopup"), 1);

  AnEnemyDies();  // everyone is down, but client0 has not answered yet
  session.Step(5);
  EXPECT_EQ(result(), Result::NONE);

  session.clients[0]->Do([&] { session.OwnCopy(0)->DeclineRevive(); });
  session.Step(5);
  EXPECT_EQ(result(), Result::DEFEAT);
  EXPECT_EQ(session.clients[1]->Match()->matchResult.Get(), Result::DEFEAT);
}

TEST_F(ComebackTest, AnAcceptedReviveUnderWayHoldsOffTheDefeat) {
  KillForGood("host");
  KillForGood("client1");
  session.Damage("client0", 500);
  session.StepSeconds(3.5);
  session.clients[0]->Do([&] { session.OwnCopy(0)->Resurrect(); });
  session.Step(10);  // the server's copy respawns too: out of the active players for 2 s

  AnEnemyDies();
  session.Step(5);
  EXPECT_EQ(result(), Result::NONE);
  session.StepSeconds(2.5);
  EXPECT_FLOAT_EQ(session.ServerCopy("client0")->_Health.Get(), 100);
  EXPECT_EQ(result(), Result::NONE);
}

TEST_F(ComebackTest, ASecondWindOnItsWayHoldsOffTheDefeatForAJoinedPlayerAndTheHost) {
  AddSharedSecondWind();
  KillForGood("host");  // the host's own player spends it at once and respawns
  AnEnemyDies();
  session.Step(5);
  EXPECT_EQ(result(), Result::NONE);
  session.StepSeconds(2.5);
  EXPECT_FLOAT_EQ(session.ServerCopy("host")->_Health.Get(), 100);

  KillForGood("host");  // spent: this death is a real one
  KillForGood("client1");
  AddSharedSecondWind();
  UseUpRevive("client0");
  // The server sees client0 die before its device has spent the group's Second Wind: the
  // enemy dying in the same frame must not end the match.
  session.host->Do([&] {
    session.ServerCopy("client0")->CmdTakeDamage(500);
    match().EnemyDied(enemies.back());
  });
  enemies.pop_back();
  EXPECT_EQ(result(), Result::NONE);
  session.Step(10);
  AnEnemyDies();  // client0's respawn is under way on the server as well
  EXPECT_EQ(result(), Result::NONE);
  session.StepSeconds(2.5);
  EXPECT_FLOAT_EQ(session.ServerCopy("client0")->_Health.Get(), 100);
  EXPECT_EQ(result(), Result::NONE);
}

// Two players go down in the same frame with one Second Wind for the group: both devices
// spend it, the server grants the first; the other takes the revive path instead of being
// taken for a comeback that never comes, so the match can still be lost.
TEST_F(ComebackTest, TwoDeathsInOneFrameOverOneSecondWindLeaveNoComebackHanging) {
  KillForGood("host");
  AddSharedSecondWind();
  UseUpRevive("client0");
  UseUpRevive("client1");
  session.host->Do([&] {
    session.ServerCopy("client0")->CmdTakeDamage(500);
    session.ServerCopy("client1")->CmdTakeDamage(500);
  });
  session.StepSeconds(3);
  // One of them stands again; the other is down for good.
  const bool firstBack = session.ServerCopy("client0")->_Health.Get() > 0;
  const bool secondBack = session.ServerCopy("client1")->_Health.Get() > 0;
  ASSERT_NE(firstBack, secondBack);
  PlayerController* down = session.ServerCopy(firstBack ? "client1" : "client0");
  EXPECT_FALSE(down->ComebackUnderway());

  KillForGood(firstBack ? "client0" : "client1");
  AnEnemyDies();
  session.Step(5);
  EXPECT_EQ(result(), Result::DEFEAT);
}

TEST_F(ComebackTest, APlayerWhoLeftHoldsOffNothingAndItsRecordStays) {
  KillForGood("host");
  KillForGood("client1");
  engine::Ref<PlayerController> leaver = match().GetPlayerData("client0").player;
  session.clients[0]->Do([&] { session.clients[0]->manager->StopClient(); });
  ASSERT_TRUE(session.StepUntil([&] { return !leaver.IsAlive(); }));
  EXPECT_EQ(std::count(match().activePlayers.begin(), match().activePlayers.end(), leaver), 0);
  EXPECT_TRUE(match().GetPlayerData("client0").IsFound());
  EXPECT_TRUE(match().GetPlayerData("client0").hasRevive);  // kept for a rejoin, holding off nothing
  AnEnemyDies();
  EXPECT_EQ(result(), Result::DEFEAT);
}

}  // namespace
}  // namespace tamo::integrationtest
