// Bots play a host's and two clients' players through a short match, each on its own
// device: they pick their skills, walk to the exit of an empty room, hunt the enemies of the
// next one, take their revive, and every device sums the match up alike.
#include <gtest/gtest.h>

#include "engine/scene/SceneObject.h"
#include "game/bots/BotPlayer.h"
#include "game/bots/MatchSummary.h"
#include "game/enemies/EnemyBase.h"
#include "game/player/StickControllerBase.h"
#include "tests/game/integration/IntegrationTestSupport.h"

namespace tamo::integrationtest {
namespace {

using Result = MatchManager::MatchResult;

constexpr int MatchFrames = 60 * 90;  // a minute and a half of game time, far more than needed

class BotMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (GameDevice* device : session.Devices()) bots.push_back(BotPlayer::Attach(device->runtime));
    ASSERT_NO_FATAL_FAILURE(session.Start());
  }
  MatchManager& Match() { return *session.host->Match(); }
  bool FightOn() { return Match().matchStarted.Get() && session.FightOnEverywhere(); }
  // Two grunts of the shipped template in the room being fought, on the far side.
  void SpawnGrunts(float maxHp = 0) {
    session.host->Do([&] {
      for (Vector3 at : {Vector3{-3, 0, 6}, Vector3{3, 0, 6}}) {
        SceneObject* grunt = session.host->Server().InstantiateTemplate("templates/Enemy_Grunt", at);
        ASSERT_NE(grunt, nullptr) << session.Logs();
        if (maxHp > 0) grunt->GetComponent<EnemyBase>()->MaxHP = maxHp;
        session.host->Server().Spawn(grunt);
      }
    });
  }
  bool AllFinished() {
    for (GameDevice* device : session.Devices())
      if (!FinishedMatch(device->runtime)) return false;
    return true;
  }
  StickControllerBase& Stick(GameDevice& device) { return *StickControllerBase::Instance(device.runtime); }

  GameSession session;
  std::vector<BotPlayer*> bots;
};

TEST_F(BotMatchTest, BotsPlayAShortMatchToItsEndAndEveryDeviceSumsItUpAlike) {
  // The start room: every bot answers its first skill choice, then they walk to the exit
  // of the empty room, which clears it.
  ASSERT_TRUE(session.StepUntil([&] { return FightOn(); })) << session.Logs();
  for (BotPlayer* bot : bots) EXPECT_EQ(bot->SkillsPicked(), 1);
  for (GameDevice* device : session.Devices()) EXPECT_EQ(device->Acquired(), session.host->Acquired());
  ASSERT_TRUE(session.StepUntil(
      [&] { return session.host->Rooms()->currentRoomIndex.Get() == 2 && FightOn(); }, MatchFrames))
      << session.Logs();
  EXPECT_EQ(Match().matchResult.Get(), Result::NONE);

  // The last room has enemies: the bots hunt them down, and the last kill wins the match.
  SpawnGrunts();
  ASSERT_TRUE(session.StepUntil([&] { return AllFinished(); }, MatchFrames)) << session.Logs();
  session.StepSeconds(1);  // the last announcements reach every client
  const MatchSummary summary = *FinishedMatch(session.host->runtime);
  EXPECT_EQ(summary.result, "VICTORY");
  EXPECT_EQ(summary.room, 2);
  ASSERT_EQ(summary.kills.size(), 3u);
  int kills = 0;
  for (const auto& [id, count] : summary.kills) kills += count;
  EXPECT_EQ(kills, 2) << SummaryText(summary);
  for (GameDevice* device : session.Devices()) EXPECT_EQ(*FinishedMatch(device->runtime), summary);
  EXPECT_EQ(SummaryText(summary).rfind("match VICTORY, room 2, kills ", 0), 0u) << SummaryText(summary);
}

TEST_F(BotMatchTest, WhenEveryBotIsDownForGoodTheMatchIsLostAlikeEverywhere) {
  ASSERT_TRUE(session.StepUntil([&] { return FightOn(); })) << session.Logs();
  SpawnGrunts(1e6f);  // they outlast the fight
  // Every player goes down again and again, one at a time: the bots take their revives and
  // whatever Second Wind their picks hold, until nobody is left standing.
  for (int round = 0; round < 8 && !AllFinished(); ++round)
    for (const char* id : {"host", "client0", "client1"}) {
      session.Damage(id, 1000);
      session.StepSeconds(1);
    }
  ASSERT_TRUE(session.StepUntil([&] { return AllFinished(); })) << session.Logs();
  session.StepSeconds(1);
  const MatchSummary summary = *FinishedMatch(session.host->runtime);
  EXPECT_EQ(summary.result, "DEFEAT");
  EXPECT_EQ(summary.room, 1);
  for (BotPlayer* bot : bots) EXPECT_EQ(bot->RevivesTaken(), 1);
  for (GameDevice* device : session.Devices()) EXPECT_EQ(*FinishedMatch(device->runtime), summary);
}

TEST_F(BotMatchTest, ARoomLimitWinsTheMatchWhenThatRoomIsCleared) {
  session.host->Rooms()->roomLimit = 1;
  ASSERT_TRUE(session.StepUntil([&] { return AllFinished(); }, MatchFrames)) << session.Logs();
  for (GameDevice* device : session.Devices()) {
    EXPECT_EQ(FinishedMatch(device->runtime)->result, "VICTORY");
    EXPECT_EQ(FinishedMatch(device->runtime)->room, 1);
  }
  EXPECT_EQ(session.host->Rooms()->currentRoomIndex.Get(), 1);
}

TEST_F(BotMatchTest, ABotHoldsTheStickTowardsTheNearestEnemyAndFiresAtIt) {
  ASSERT_TRUE(session.StepUntil([&] { return FightOn(); })) << session.Logs();
  SpawnGrunts();
  GameDevice& client = *session.clients[0];
  ASSERT_TRUE(session.StepUntil([&] { return client.runtime.FindObjectsOfType<EnemyBase>().size() == 2; }));
  session.Step(2);
  StickControllerBase& stick = Stick(client);
  EXPECT_TRUE(stick.IsDown);
  const Vector3 at = client.LocalPlayer()->GetTransform().Position();
  Vector3 nearest;
  for (EnemyBase* enemy : client.runtime.FindObjectsOfType<EnemyBase>())
    if (nearest == Vector3{} ||
        Vector3::Distance(enemy->GetTransform().Position(), at) < Vector3::Distance(nearest, at))
      nearest = enemy->GetTransform().Position();
  const Vector3 towards = (nearest - at).Normalized();
  EXPECT_GT(stick.Horizontal() * towards.x + stick.Vertical() * towards.z, 0.5f)
      << "the stick points roughly at the nearest enemy";
  ASSERT_TRUE(session.StepUntil([&] { return client.LocalPlayer()->target() != nullptr; })) << session.Logs();
}

TEST_F(BotMatchTest, ADownedBotTakesItsReviveAndStandsAgainEverywhere) {
  ASSERT_TRUE(session.StepUntil([&] { return FightOn(); })) << session.Logs();
  // The others stand still, so the room goes on while the player is down.
  bots[0]->SetEnabled(false);
  bots[1]->SetEnabled(false);
  // The bots' first picks may hold Second Wind, each level of which takes a death back
  // within two seconds; a death that stays down is the real one.
  for (int death = 0; death < 4 && !session.ServerCopy("client1")->isDead(); ++death) {
    session.Damage("client1", 500);
    session.StepSeconds(2.5);
  }
  ASSERT_TRUE(session.ServerCopy("client1")->isDead());
  // The revive offer comes three seconds after the death; the bot answers it.
  ASSERT_TRUE(session.StepUntil([&] { return bots[2]->RevivesTaken() == 1; })) << session.Logs();
  session.StepSeconds(2.5);  // the respawn takes two seconds

  EXPECT_FALSE(Match().GetPlayerData("client1").hasRevive);
  for (GameDevice* device : session.Devices()) {
    SCOPED_TRACE(device->runtime.Prefs().GetString("playerID"));
    EXPECT_GT(device->PlayerWithId("client1")->_Health.Get(), 0);
  }
  EXPECT_EQ(Match().matchResult.Get(), Result::NONE);
}

}  // namespace
}  // namespace tamo::integrationtest
