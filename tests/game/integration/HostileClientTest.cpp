// A client that claims what is not its own: a level-up, a skill nobody offered it, another
// player's identity. Each claim is refused on the server with an error and changes nothing.
#include <gtest/gtest.h>

#include "IntegrationTestSupport.h"
#include "game/gui/GuiPort.h"
#include "game/match/TamoNetworkManager.h"

namespace tamo::integrationtest {
namespace {

// Lets clients send commands they have no right to and checks that the server refuses them and
// keeps its state. Commands start on a client's own player, and after some steps the tests read
// the host's log for the refusal and the match, skill and UI state for side effects. The host's
// log is not emptied between steps, so refusal counts add up through a test.
class HostileClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(session.Start());
    session.BeginFight();
    for (GameDevice* device : session.Devices()) device->ui = {};
  }
  // Runs the command on the client's own player object, then steps so that the server has handled
  // it before the caller checks anything.
  void Send(int client, const std::function<void(PlayerController&)>& command) {
    GameDevice& device = *session.clients[client];
    device.Do([&] { command(*device.LocalPlayer()); });
    session.Step(10);
  }
  size_t Refused(const std::string& what) { return session.host->log.Count(what + " refused"); }
  // Sums over the devices, so a window opened on the wrong one is noticed as well.
  int Windows(const std::string& header) {
    int count = 0;
    for (GameDevice* device : session.Devices()) count += device->ui.Count(header);
    return count;
  }
  GameSession session;
};

TEST_F(HostileClientTest, OnlyTheServerAnnouncesALevelUp) {
  Send(1, [](PlayerController& player) { player.CmdLevelup(5); });
  EXPECT_EQ(Refused("CmdLevelup"), 1u);
  EXPECT_EQ(Windows("SkillSelectionWindow"), 0);
  // Looks at client1's copy on each device, since an accepted announcement would have raised the
  // level on the others too.
  for (GameDevice* device : session.Devices()) EXPECT_EQ(device->PlayerWithId("client1")->level, 0);
  EXPECT_EQ(session.host->Skills()->OpenOfferOf("client1"), nullptr);
}

TEST_F(HostileClientTest, APickMustComeFromThePlayersOwnOpenOfferOncePerLevelUp) {
  MatchManager* match = session.host->Match();
  // Without a level-up there is nothing to pick.
  Send(1, [](PlayerController& player) { player.CmdAddSkill("Power Shot"); });
  EXPECT_EQ(Refused("CmdAddSkill"), 1u);

  session.host->Do([&] {
    // Credits the kills that make up one level's experience, then runs the level-up check, which
    // opens the offer on the server.
    match->UpdateKills("client1", static_cast<int>(match->XpPerLevel / match->XpPerKill), 50);
    match->checkLevelUps("client1");
  });
  session.Step(10);
  // Copied, because the server drops the open offer once a pick from it is accepted.
  const std::vector<int> offer = *session.host->Skills()->OpenOfferOf("client1");
  std::string offered, notOffered;
  for (size_t i = 0; i < session.host->Skills()->Skills.size(); ++i) {
    const std::string& name = session.host->Skills()->Skills[i]->Name;
    // Each pass overwrites one of the two names, so the last match of each kind stays. With seven
    // skills and the offer {0, 2, 5}, offered ends as skill 5 and notOffered as skill 6.
    bool in = std::find(offer.begin(), offer.end(), static_cast<int>(i)) != offer.end();
    (in ? offered : notOffered) = name;
  }
  ASSERT_FALSE(notOffered.empty());
  // Another player cannot spend client1's choice, and client1 cannot pick outside it.
  Send(0, [&](PlayerController& player) { player.CmdAddSkill(offered); });
  Send(1, [&](PlayerController& player) { player.CmdAddSkill(notOffered); });
  // One refusal from the pick before the level-up plus these two. Neither uses up the offer, as
  // the valid pick below still succeeds.
  EXPECT_EQ(Refused("CmdAddSkill"), 3u);
  EXPECT_TRUE(session.host->Acquired().empty());

  Send(1, [&](PlayerController& player) { player.CmdAddSkill(offered); });
  Send(1, [&](PlayerController& player) { player.CmdAddSkill(offered); });  // one pick per level-up
  EXPECT_EQ(Refused("CmdAddSkill"), 4u);
  int levels = 0;
  // Adds up levels over the full skill list instead of the acquired one, because an instant heal
  // is never listed as acquired.
  for (const auto& skill : session.host->Skills()->Skills) levels += skill->CurrentLevel;
  EXPECT_EQ(levels, 1);
  for (GameDevice* device : session.Devices()) EXPECT_EQ(device->Acquired(), session.host->Acquired());
}

// A device that claims an identity already in the match, with another profile's secret.
struct Impostor {
  // Joins the session as an additional client whose stored identity is replaced before it
  // connects. The message callback captures this object, so it must stay in place while the
  // session steps.
  explicit Impostor(GameSession& session, const std::string& claimed) : device(session.AddClient()) {
    engine::Runtime& runtime = device.runtime;
    runtime.Prefs().SetString("playerID", claimed);
    // The secret belongs to a different profile than the claimed identity, which is what the
    // server has to tell apart.
    ProfileManager::SetSecret(runtime, gametest::TestSecretFor("someone else"));
    GuiPort& gui = GuiPort::Of(runtime);
    gui.gui.owner = device.uiOwner;
    gui.gui.showMessage = [this](const std::string&, const std::string& text, float) {
      messages.push_back(text);
    };
  }
  GameDevice& device;
  std::vector<std::string> messages;
};

TEST_F(HostileClientTest, AnIdentityInTheMatchIsRefusedToAnotherProfileConnectedOrAway) {
  MatchManager* match = session.host->Match();
  // Gives the record a recognizable value: the three kills show later that it was neither replaced
  // nor reset.
  session.host->Do([&] { match->UpdateKills("client0", 3, 50); });
  engine::Ref<PlayerController> genuine = match->GetPlayerData("client0").player;

  Impostor impostor(session, "client0");
  ASSERT_TRUE(impostor.device.manager->JoinGame("host"));
  ASSERT_TRUE(session.StepUntil([&] { return Refused("CmdSetPlayerId") == 1; })) << session.Logs();
  // The refusal is logged first; the further steps let the message and the disconnect reach the
  // impostor.
  session.Step(20);
  EXPECT_EQ(match->GetPlayerData("client0").player, genuine);
  EXPECT_EQ(match->GetPlayerData("client0").killCount, 3);
  // The host and the two genuine clients, without the impostor.
  EXPECT_EQ(match->activePlayers.size(), 3u);
  ASSERT_EQ(impostor.messages.size(), 2u);  // the refusal, then the lost connection
  EXPECT_NE(impostor.messages[0].find("refused your player identity"), std::string::npos);
  EXPECT_FALSE(impostor.device.Client().IsConnected());
  // The secret never reaches a log line.
  for (GameDevice* device : session.Devices())
    for (const auto& entry : device->log.Entries())
      EXPECT_EQ(entry.text.find(gametest::TestSecretFor("client0")), std::string::npos);

  // Away, the identity is still its first claimant's; its genuine return gets it back.
  session.clients[0]->manager->StopClient();
  // Waits until the server's player object is gone, so the second impostor meets a record whose
  // player is away.
  ASSERT_TRUE(session.StepUntil([&] { return !genuine.IsAlive(); }));
  Impostor second(session, "client0");
  ASSERT_TRUE(second.device.manager->JoinGame("host"));
  ASSERT_TRUE(session.StepUntil([&] { return Refused("CmdSetPlayerId") == 2; })) << session.Logs();
  // The refused claim must not attach the impostor's player to the waiting record.
  EXPECT_FALSE(match->GetPlayerData("client0").player.IsAlive());
  // Succeeds only once client0's record holds a live player again, so the genuine profile has been
  // accepted.
  ASSERT_TRUE(session.JoinClient(0));
  EXPECT_EQ(match->GetPlayerData("client0").killCount, 3);
}

TEST_F(HostileClientTest, APlayerClaimsItsIdentityOnceAndOnlyWithItsProof) {
  MatchManager* match = session.host->Match();
  Send(1, [](PlayerController& player) { player.CmdSetPlayerId("client0"); });
  EXPECT_EQ(Refused("CmdSetPlayerId"), 1u);
  // Client1 registered its identity when it joined, and a second claim must leave both that
  // identity and client0's untouched.
  EXPECT_EQ(session.ServerCopy("client1")->playerID.Get(), "client1");
  EXPECT_EQ(match->GetPlayerData("client0").player->playerID.Get(), "client0");
  Send(1, [](PlayerController& player) { player.CmdProveIdentity(std::string(32, 'x')); });
  Send(1, [](PlayerController& player) { player.CmdProveIdentity("short"); });
  // Proofs of 32 and of 5 characters are both refused, so a longer one gets no further than a
  // short one here.
  EXPECT_EQ(Refused("CmdProveIdentity"), 2u);
  // No claim may add a record: the match still knows the host and two clients.
  EXPECT_EQ(match->players.size(), 3u);
}

}  // namespace
}  // namespace tamo::integrationtest
