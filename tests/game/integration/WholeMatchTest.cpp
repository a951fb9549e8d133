// A whole match of three rooms on a host and two clients, played to a defeat, quit, hosted
// again and played to the victory: every device's match state, room and end messages at
// each step, with the level-up, the death and the revive on the way.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MatchFlowSupport.h"

namespace tamo::integrationtest {
namespace {

using State = PlayerController::State;

constexpr const char* kRoomCleared = "MatchEndMessage:ROOM CLEARED:0:kept";
constexpr const char* kYouDied = "MatchEndMessage:YOU DIED:2:auto";
constexpr const char* kVictory = "MatchEndMessage:VICTORY:2:auto";

class WholeMatchTest : public MatchFlowTest {
 protected:
  void SetUp() override {
    session.host->scenes.rooms = {kStartRoom, kSecondRoom, kThirdRoom};
    ASSERT_NO_FATAL_FAILURE(session.Start());
  }
  // Enemies of the room on the server; they keep the room from being cleared.
  void AddEnemies(int count) {
    session.host->Do([&] {
      for (int i = 0; i < count; ++i) {
        SceneObject* enemy = session.host->runtime.CreateObject("Enemy");
        enemy->AddComponent<engine::NetworkIdentity>();
        enemies.push_back(enemy->AddComponent<StandInEnemy>());
        Match().AddEnemy(enemies.back());
      }
    });
  }
  // `killer` shoots the room's last enemy down; each kill is worth XpPerKill.
  void KillEnemy(const std::string& killer) {
    session.host->Do([&] {
      Match().UpdateKills(killer, 1, 100);
      Match().EnemyDied(enemies.back());
      enemies.pop_back();
    });
  }
  // Kills as many of the room's enemies as `killer` needs for its next level, keeping one.
  void EarnALevel(const std::string& killer) {
    const MatchManager::PlayerData record = Match().GetPlayerData(killer);
    const float missing = static_cast<float>(Match().XpPerLevel * (record.MatchLevel + 1)) - record.MatchXP;
    const int kills = static_cast<int>(std::ceil(missing / Match().XpPerKill));
    AddEnemies(kills + 1);
    for (int i = 0; i < kills; ++i) KillEnemy(killer);
  }
  void ClearRemainingEnemies(const std::string& killer) {
    while (!enemies.empty()) KillEnemy(killer);
  }
  // The start room: everyone picks a first skill, then walks out of the empty room.
  void PlayTheStartRoom() {
    ASSERT_TRUE(PlayUntilFightOn());
    ExpectEveryDevice("fighting NONE room 1");
    session.host->Do([&] { Match().MatchEndTrigger(); });
    ASSERT_TRUE(
        session.StepUntil([&] { return MatchStateOn(*session.clients[1]) == "waiting ROOMVICTORY room 1"; }));
    ExpectEveryDevice("waiting ROOMVICTORY room 1");
    ASSERT_TRUE(
        session.StepUntil([&] { return EveryDeviceIn(kSecondRoom) && Rooms().currentRoomIndex.Get() == 2; }));
    ASSERT_TRUE(PlayUntilFightOn());
    ExpectEveryDevice("fighting NONE room 2");
  }
  // The room is cleared: "ROOM CLEARED" on every device until the next room's start.
  void ClearAndEnter(int nextIndex, const std::string& nextRoom, int messagesBefore) {
    ClearRemainingEnemies("client0");
    ClearRoom();
    const std::string ended = "waiting ROOMVICTORY room " + std::to_string(nextIndex - 1);
    ASSERT_TRUE(session.StepUntil([&] { return MatchStateOn(*session.clients[1]) == ended; }));
    ExpectEveryDevice(ended);
    ASSERT_TRUE(session.StepUntil([&] {
      for (GameDevice* device : session.Devices())
        if (messages[device].shown.size() != static_cast<size_t>(messagesBefore + 1)) return false;
      return true;
    }));
    ASSERT_TRUE(session.StepUntil(
        [&] { return EveryDeviceIn(nextRoom) && Rooms().currentRoomIndex.Get() == nextIndex; }));
    ASSERT_TRUE(PlayUntilFightOn());
    ExpectEveryDevice("fighting NONE room " + std::to_string(nextIndex));
  }
  // The results window, once on each device, 2.5 s after the end (`since` seconds ago).
  void ExpectResultWindowsAfterTheEnd(double since) {
    session.StepSeconds(2.35 - since);
    for (GameDevice* device : session.Devices()) EXPECT_EQ(device->ui.Count("ResultWindow"), 0);
    session.StepSeconds(0.3);
    for (GameDevice* device : session.Devices()) EXPECT_EQ(device->ui.Count("ResultWindow"), 1);
  }
  void QuitEveryoneAndHostAgain() {
    for (GameDevice* device : session.Devices()) {
      device->ui = {};
      messages[device] = {};
    }
    session.host->Do([&] { session.host->manager->StopHost(); });
    ASSERT_TRUE(session.StepUntil([&] {
      for (GameDevice* device : session.Devices())
        if (device->Match() || device->manager->isNetworkActive()) return false;
      return true;
    })) << "every device is back at the menu";
    ASSERT_TRUE(session.host->manager->HostGame());
    ASSERT_TRUE(session.HostInStartRoom());
    for (size_t i = 0; i < session.clients.size(); ++i) ASSERT_TRUE(session.JoinClient(i)) << "client" << i;
    ASSERT_TRUE(session.StepUntil([&] { return session.AllSeeAll(); }));
    enemies.clear();
  }

  std::vector<StandInEnemy*> enemies;
};

TEST_F(WholeMatchTest, ThreeRoomsToADefeatThenHostedAgainAndWon) {
  // --- the first match -----------------------------------------------------------------
  ExpectEveryDevice("waiting NONE room 1");
  ASSERT_NO_FATAL_FAILURE(PlayTheStartRoom());
  ExpectMessagesEverywhere({}, 1);  // the start room ends without a message; room 2's start hides none shown

  // Room 2: client0 earns a level; client1 dies, is offered its revive and takes it.
  ASSERT_NO_FATAL_FAILURE(EarnALevel("client0"));
  const int levelBefore = Match().GetPlayerData("client0").MatchLevel;
  session.Damage("client1", 500);
  session.StepSeconds(3.5);
  session.ExpectPlayerEverywhere("client1", 0, State::DEAD);
  EXPECT_EQ(session.clients[1]->ui.Count("popup:RevivePopup"), 1);
  ExpectEveryDevice("fighting NONE room 2");
  session.clients[1]->Do([&] { session.OwnCopy(1)->Resurrect(); });
  session.StepSeconds(2.5);
  session.ExpectPlayerEverywhere("client1", 100, State::IDLE);

  // Cleared: the message stays up on every device, and room 3's start grants the level,
  // whose choice opens on client0's device alone.
  for (GameDevice* device : session.Devices()) device->ui.windows.clear();
  ASSERT_NO_FATAL_FAILURE(ClearAndEnter(3, kThirdRoom, 0));
  ExpectMessagesEverywhere({kRoomCleared}, 2);
  EXPECT_EQ(Match().GetPlayerData("client0").MatchLevel, levelBefore + 1);
  EXPECT_EQ(session.clients[0]->ui.Count("SkillSelectionWindow"), 1);
  EXPECT_EQ(session.clients[1]->ui.Count("SkillSelectionWindow"), 0);
  EXPECT_EQ(session.host->ui.Count("SkillSelectionWindow"), 0);
  for (GameDevice* device : session.Devices())
    EXPECT_EQ(device->PlayerWithId("client0")->level, levelBefore + 1) << "every copy knows the level";

  // Room 3: everyone falls; client1's revive is spent, the others decline theirs.
  AddEnemies(1);
  for (const char* id : {"host", "client0", "client1"}) session.Damage(id, 500);
  session.StepSeconds(3.5);
  ExpectEveryDevice("fighting NONE room 3");  // two revive offers are still open
  session.host->Do([&] { session.host->LocalPlayer()->DeclineRevive(); });
  session.clients[0]->Do([&] { session.OwnCopy(0)->DeclineRevive(); });
  ASSERT_TRUE(
      session.StepUntil([&] { return MatchStateOn(*session.clients[1]) == "waiting DEFEAT room 3"; }));
  ExpectEveryDevice("waiting DEFEAT room 3");
  session.StepSeconds(0.6);
  ExpectMessagesEverywhere({kRoomCleared, kYouDied}, 2);
  ASSERT_NO_FATAL_FAILURE(ExpectResultWindowsAfterTheEnd(0.6));
  ExpectEveryDevice("waiting DEFEAT room 3");  // nothing moves on by itself

  // --- quit to the menu, host again: a new match from the start room ------------------
  ASSERT_NO_FATAL_FAILURE(QuitEveryoneAndHostAgain());
  ExpectEveryDevice("waiting NONE room 1");
  EXPECT_EQ(Match().GetPlayerData("client0").killCount, 0);
  EXPECT_TRUE(Match().GetPlayerData("client1").hasRevive) << "a new match, a new revive";
  ASSERT_NO_FATAL_FAILURE(PlayTheStartRoom());
  AddEnemies(2);
  ASSERT_NO_FATAL_FAILURE(ClearAndEnter(3, kThirdRoom, 0));
  ExpectMessagesEverywhere({kRoomCleared}, 2);

  // The last room's clear is the victory.
  AddEnemies(1);
  ClearRemainingEnemies("client1");
  ASSERT_TRUE(
      session.StepUntil([&] { return MatchStateOn(*session.clients[1]) == "waiting VICTORY room 3"; }));
  ExpectEveryDevice("waiting VICTORY room 3");
  session.StepSeconds(0.6);
  ExpectMessagesEverywhere({kRoomCleared, kVictory}, 2);
  ASSERT_NO_FATAL_FAILURE(ExpectResultWindowsAfterTheEnd(0.6));
  EXPECT_EQ(Match().GetPlayerData("client1").killCount, 1);
  for (GameDevice* device : session.Devices()) EXPECT_TRUE(MatchManager::ceaseFire(device->runtime));
}

}  // namespace
}  // namespace tamo::integrationtest
