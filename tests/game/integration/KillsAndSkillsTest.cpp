// A kill's experience, the level-up it brings, the skill chosen and the group sharing it.
#include <gtest/gtest.h>

#include "IntegrationTestSupport.h"

namespace tamo::integrationtest {
namespace {

class KillsAndSkillsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(session.Start());
    session.BeginFight();
    for (GameDevice* device : session.Devices()) device->ui = {};
  }
  // The client's pick in the skill window: its player's command, then its level-up check.
  void Pick(int client, const std::string& skill) {
    GameDevice& device = *session.clients[client];
    device.Do([&] {
      device.LocalPlayer()->CmdAddSkill(skill);
      device.LocalPlayer()->CmdCheckPlayerLevelUpConditions();
    });
    session.Step(10);
  }
  // A level-up's choice that offers `skill`, and the client's pick of it.
  void Choose(int client, const std::string& skill) {
    session.OfferSkill("client" + std::to_string(client), skill);
    Pick(client, skill);
  }
  GameSession session;
};

TEST_F(KillsAndSkillsTest, AKillReachesTheKillersHudAloneAndItsLevelUpOffersTheChoice) {
  MatchManager* match = session.host->Match();
  session.host->Do([&] { match->UpdateKills("client0", 1, 50); });
  session.Step(10);

  session.ExpectOneKillShownTo(0);
  GameDevice& killer = *session.clients[0];

  // Enough kills for a level; the level-up check offers a choice.
  const int needed = static_cast<int>(match->XpPerLevel / match->XpPerKill);
  session.host->Do([&] {
    match->UpdateKills("client0", needed - 1, 50);
    match->checkLevelUps("client0");
  });
  session.Step(10);
  EXPECT_EQ(match->GetPlayerData("client0").MatchLevel, 1);
  EXPECT_TRUE(match->GetPlayerData("client0").notReady);
  EXPECT_EQ(match->GetPlayerData("client1").MatchLevel, 0);
  // Every device learns the level; only the killer's opens the choice, with the offer the
  // server drew and keeps.
  const std::vector<int>* offer = session.host->Skills()->OpenOfferOf("client0");
  ASSERT_NE(offer, nullptr);
  ASSERT_EQ(offer->size(), 3u);
  for (GameDevice* device : session.Devices()) {
    EXPECT_EQ(device->ui.Count("SkillSelectionWindow"), device == &killer ? 1 : 0);
    EXPECT_EQ(device->PlayerWithId("client0")->level, 1);
  }
  std::vector<std::string> shown;
  for (const auto& skill : killer.Skills()->OfferedSkills) shown.push_back(skill->Name);
  std::vector<std::string> kept;
  for (int index : *offer) kept.push_back(session.host->Skills()->Skills[static_cast<size_t>(index)]->Name);
  EXPECT_EQ(shown, kept);
  EXPECT_TRUE(session.clients[1]->Skills()->OfferedSkills.empty());

  Pick(0, shown[0]);
  EXPECT_EQ(session.host->Skills()->OpenOfferOf("client0"), nullptr);
  EXPECT_FALSE(match->GetPlayerData("client0").notReady);
  for (GameDevice* device : session.Devices())
    EXPECT_EQ(device->Acquired(), std::vector<std::string>{shown[0] + ":1"});
}

TEST_F(KillsAndSkillsTest, ASharedSkillReachesEveryPlayersCacheAndHealsTheGainOnce) {
  MatchManager* match = session.host->Match();
  Choose(0, "Thick Skin");
  EXPECT_FALSE(match->GetPlayerData("client0").notReady);
  EXPECT_FALSE(match->AreClientsNotReady());
  for (GameDevice* device : session.Devices()) {
    SCOPED_TRACE(device->runtime.Prefs().GetString("playerID"));
    EXPECT_EQ(device->Acquired(), std::vector<std::string>{"Thick Skin:1"});
    // The skill is the group's: every player's object on every device reads it.
    for (PlayerController* player : device->Players()) {
      SCOPED_TRACE(player->playerID.Get());
      EXPECT_FLOAT_EQ(player->MaxHpBoni, 1.2f);
      EXPECT_FLOAT_EQ(player->_MaxHp, 120);
      EXPECT_FLOAT_EQ(player->_Health.Get(), 120);  // healed by the gain, once
    }
  }
  // Each owner's HUD shows the new maximum.
  for (GameDevice* device : session.Devices()) {
    ASSERT_FALSE(device->ui.hpChanges.empty());
    EXPECT_FLOAT_EQ(device->ui.hpChanges.back().first, 120);
    EXPECT_FLOAT_EQ(device->ui.hpChanges.back().second, 120);
  }
}

TEST_F(KillsAndSkillsTest, TheStartRoomsFirstChoiceOfEveryPlayerAddsUp) {
  MatchManager* match = session.host->Match();
  session.host->Do([&] { match->CheckLevelUpForAllPlayers(); });
  session.Step(10);
  EXPECT_TRUE(match->AreClientsNotReady());
  // Every player picks the first of the offers its own device was sent.
  int picks = 0;
  for (GameDevice* device : session.Devices()) {
    SCOPED_TRACE(device->runtime.Prefs().GetString("playerID"));
    ASSERT_EQ(device->Skills()->OfferedSkills.size(), 3u);
    const std::string name = device->Skills()->OfferedSkills[0]->Name;
    device->Do([&] {
      device->LocalPlayer()->CmdAddSkill(name);
      device->LocalPlayer()->CmdCheckPlayerLevelUpConditions();
    });
    session.Step(10);
    ++picks;
  }
  EXPECT_FALSE(match->AreClientsNotReady());
  int levels = 0;
  for (const auto& skill : session.host->Skills()->AcquiredSkills) levels += skill->CurrentLevel;
  for (const auto& skill : session.host->Skills()->Skills)
    if (skill->SkillType == Skill::Type::HealJuice) levels += skill->CurrentLevel;
  EXPECT_EQ(levels, picks);
  for (GameDevice* device : session.Devices()) {
    SCOPED_TRACE(device->runtime.Prefs().GetString("playerID"));
    EXPECT_EQ(device->Acquired(), session.host->Acquired());
    for (PlayerController* player : device->Players()) {
      EXPECT_FLOAT_EQ(player->DamageBoni, session.host->LocalPlayer()->DamageBoni);
      EXPECT_FLOAT_EQ(player->XpBoni, session.host->LocalPlayer()->XpBoni);
    }
  }
  // The server's copies credit with the shared bonus.
  session.host->Do([&] { match->UpdateKills("client1", 2, 50); });
  EXPECT_FLOAT_EQ(match->GetPlayerData("client1").MatchXP,
                  session.ServerCopy("client1")->XpBoni * 2 * match->XpPerKill);
}

TEST_F(KillsAndSkillsTest, HealJuiceChosenByOneHealsEveryPlayerOnce) {
  for (const char* id : {"host", "client0", "client1"}) session.Damage(id, 50);
  session.Step(10);
  Choose(1, "Heal Juice");
  session.Step(10);
  for (GameDevice* device : session.Devices()) {
    SCOPED_TRACE(device->runtime.Prefs().GetString("playerID"));
    EXPECT_TRUE(device->Acquired().empty());  // an instant heal is never listed
    for (PlayerController* player : device->Players()) {
      SCOPED_TRACE(player->playerID.Get());
      EXPECT_FLOAT_EQ(player->_Health.Get(), 85);
    }
  }
}

}  // namespace
}  // namespace tamo::integrationtest
