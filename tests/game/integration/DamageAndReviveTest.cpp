// The server's damage, a death, the revive offer and Second Wind, agreed on every device.
#include <gtest/gtest.h>

#include "IntegrationTestSupport.h"

namespace tamo::integrationtest {
namespace {

using State = PlayerController::State;

// Plays damage, death, revive and Second Wind through a session of one host and two clients, and
// checks that the devices agree on the outcome. Damage is dealt on the host, while a revive is
// accepted on the dying player's own device, so the tests step the session between the two to let
// messages and timers run. The fixture starts a fight and then empties the UI records, so the
// popup and health counts cover the test body alone.
class DamageAndReviveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(session.Start());
    session.BeginFight();
    for (GameDevice* device : session.Devices()) device->ui = {};
  }
  void ExpectEverywhere(const std::string& id, float health, State state) {
    session.ExpectPlayerEverywhere(id, health, state);
  }
  // Asks for exactly one entry, so a respawn that listed the player twice would fail here just
  // like one that never put it back.
  bool Active(const std::string& id) {
    MatchManager* match = session.host->Match();
    return std::count(match->activePlayers.begin(), match->activePlayers.end(),
                      match->GetPlayerData(id).player) == 1;
  }
  void AddSharedSkill(int client, const std::string& skill) {
    GameDevice& device = *session.clients[client];
    // The offer has to be open on the server before the command arrives, because a pick without
    // one is refused.
    session.OfferSkill("client" + std::to_string(client), skill);
    device.Do([&] { device.LocalPlayer()->CmdAddSkill(skill); });
    session.Step(10);
  }
  GameSession session;
};

TEST_F(DamageAndReviveTest, ADeathOffersTheReviveToItsOwnerWhoseReviveAgreesEverywhere) {
  session.Damage("client1", 30);
  session.Step(10);
  ExpectEverywhere("client1", 70, State::IDLE);
  GameDevice& owner = *session.clients[1];
  ASSERT_EQ(owner.ui.hpChanges.size(), 1u);
  // The pair is maximum first, then current health: 100 less 30 damage gives (100, 70).
  EXPECT_EQ(owner.ui.hpChanges[0], std::make_pair(100.f, 70.f));
  EXPECT_TRUE(session.host->ui.hpChanges.empty());
  EXPECT_TRUE(session.clients[0]->ui.hpChanges.empty());

  session.Damage("client1", 500);
  session.StepSeconds(3.5);  // the owner's revive check follows three seconds after the death
  ExpectEverywhere("client1", 0, State::DEAD);
  // The revive is already used up in the server's record while the popup is still unanswered;
  // accepting it comes later.
  EXPECT_FALSE(session.host->Match()->GetPlayerData("client1").hasRevive);
  EXPECT_EQ(owner.ui.Count("popup:RevivePopup"), 1);
  EXPECT_EQ(session.clients[0]->ui.Count("popup:RevivePopup"), 0);
  EXPECT_EQ(session.host->ui.Count("popup:RevivePopup"), 0);
  // Somebody is still up: the match goes on.
  EXPECT_EQ(session.host->Match()->matchResult.Get(), MatchManager::MatchResult::NONE);

  owner.Do([&] { owner.LocalPlayer()->Resurrect(); });
  // A respawn keeps the player out of the active players for 2 s, so 2.5 s leaves room for the
  // result to reach the other devices.
  session.StepSeconds(2.5);
  ExpectEverywhere("client1", 100, State::IDLE);
  EXPECT_TRUE(Active("client1"));
  EXPECT_EQ(owner.ui.hpChanges.back(), std::make_pair(100.f, 100.f));
}

// The host is server and player at once, so this guards against the offer going to the clients or
// being missed locally.
TEST_F(DamageAndReviveTest, TheHostsOwnPlayerIsOfferedItsReviveOnTheHostAlone) {
  session.Damage("host", 500);
  session.StepSeconds(3.5);
  ExpectEverywhere("host", 0, State::DEAD);
  EXPECT_EQ(session.host->ui.Count("popup:RevivePopup"), 1);
  for (auto& client : session.clients) EXPECT_EQ(client->ui.Count("popup:RevivePopup"), 0);
  session.host->Do([&] { session.host->LocalPlayer()->Resurrect(); });
  session.StepSeconds(2.5);
  ExpectEverywhere("host", 100, State::IDLE);
  EXPECT_TRUE(Active("host"));
}

TEST_F(DamageAndReviveTest, SecondWindChosenByOnePlayerSavesAnotherAndIsSpentForAll) {
  AddSharedSkill(0, "Second Wind");
  for (GameDevice* device : session.Devices())
    for (PlayerController* player : device->Players()) EXPECT_TRUE(player->HasSecondWind);

  // Client 1 did not choose it, but the group holds it: its death is taken back.
  session.Damage("client1", 500);
  session.Step(10);
  for (GameDevice* device : session.Devices()) {
    SCOPED_TRACE(device->runtime.Prefs().GetString("playerID"));
    // Spending the skill also takes it off the acquired list, on the devices that neither chose
    // nor used it too.
    EXPECT_TRUE(device->Acquired().empty());
    for (PlayerController* player : device->Players()) EXPECT_FALSE(player->HasSecondWind);
  }
  session.StepSeconds(2.5);
  ExpectEverywhere("client1", 100, State::IDLE);
  EXPECT_TRUE(Active("client1"));
  EXPECT_TRUE(session.host->Match()->GetPlayerData("client1").hasRevive);  // the revive is still to come

  // Spent: the next death of any player is a real one, and every device agrees.
  session.Damage("client0", 500);
  session.StepSeconds(3.5);
  ExpectEverywhere("client0", 0, State::DEAD);
  EXPECT_EQ(session.clients[0]->ui.Count("popup:RevivePopup"), 1);
  // Covers the whole test: client1's granted respawn must not be followed by a refused second
  // request from any device.
  EXPECT_EQ(session.host->log.Count("CmdRespawn refused"), 0u);
}

}  // namespace
}  // namespace tamo::integrationtest
