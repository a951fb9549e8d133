// The HUD on a host and two clients in one process: each device's HUD follows the
// replicated values of its own player and of the match.
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/gui/hud/AttackTargetReticle.h"
#include "game/gui/hud/HUDManager.h"
#include "game/gui/hud/SwarmIndicator.h"
#include "tests/game/gui/MatchGuiSupport.h"
#include "tests/game/integration/CombatTestSupport.h"

namespace tamo::integrationtest {
namespace {

using UGUI::HUDManager;

// Runs a fight with the GUI on the host and on both clients. The GUI is added to each device
// before BeginFight, so the HUDs are already up when the match's values start to change.
class HudInAMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(session.Start());
    for (GameDevice* device : session.Devices()) ASSERT_NE(AddGui(session, *device), nullptr);
    session.BeginFight();
  }
  static HUDManager& Hud(GameDevice& device) { return *HUDManager::Instance(device.runtime); }
  GameDevice& Client(int index) { return *session.clients[static_cast<size_t>(index)]; }
  // What the device's HUD shows, in one line: kills, level, experience, health.
  static std::string Shown(GameDevice& device) {
    // Experience is cut to a whole number, and the health bar's fill is turned into a rounded
    // percentage: a fill of 0.7 gives 70. A fresh player reads "Kills: 0/100 | LEVEL: 1 | xp 0 |
    // hp 100".
    HUDManager& hud = Hud(device);
    return hud.killCountTxt->text + " | " + hud.levelTxt->text + " | xp " +
           std::to_string(static_cast<int>(hud.XPBar->Value())) + " | hp " +
           std::to_string(static_cast<int>(hud.HPBar->FillAmount() * 100 + 0.5f));
  }
  // Whether a player's reticle is showing on this device.
  static bool ReticleShown(PlayerController& player) {
    // A missing component, a reticle not yet made and a hidden one all count as not shown.
    auto* reticle = player.Owner().GetComponent<AttackTargetReticle>();
    return reticle && reticle->Reticle() && reticle->Reticle()->ActiveSelf();
  }
  bool EveryDeviceIn(const std::string& room) {
    for (GameDevice* device : session.Devices())
      if (!device->HasScene(room)) return false;
    return true;
  }

  CombatSession session;
};

// Each player gets a different outcome, so a value sent to the wrong HUD would show: the host's
// player is untouched, client0 gains kills and a level, and client1 loses 30 of 100 health.
TEST_F(HudInAMatchTest, KillsExperienceLevelAndHealthReachTheirOwnPlayersHudOnly) {
  MatchManager* match = session.host->Match();
  const int needed = static_cast<int>(match->XpPerLevel / match->XpPerKill);
  // Enough kills for a level, the level-up, and one kill more.
  session.host->Do([&] {
    // With 100 experience per level and 10 per kill, for example, needed would be 10, and the
    // extra kill after the level-up would leave 110. Experience keeps counting up and is not reset
    // at a new level.
    match->UpdateKills("client0", needed, 50);
    match->checkLevelUps("client0");
    match->UpdateKills("client0", 1, 50);
  });
  session.Damage("client1", 30);
  // The changes are made on the host, so the session runs some steps for them to reach the clients
  // and their HUDs.
  session.Step(10);

  const int xp = static_cast<int>(static_cast<float>(needed + 1) * match->XpPerKill);
  EXPECT_EQ(Shown(*session.host), "Kills: 0/100 | LEVEL: 1 | xp 0 | hp 100");
  EXPECT_EQ(Shown(Client(0)), "Kills: " + std::to_string(needed + 1) + "/100 | LEVEL: 2 | xp " +
                                  std::to_string(xp) + " | hp 100");
  // At level 2 the bar starts at the experience of one full level, so its fill shows only the
  // progress since then.
  EXPECT_FLOAT_EQ(Hud(Client(0)).XPBar->minValue, static_cast<float>(match->XpPerLevel));
  EXPECT_EQ(Shown(Client(1)), "Kills: 0/100 | LEVEL: 1 | xp 0 | hp 70");
  // Every device's floating bar over client1's player shows its health.
  for (GameDevice* device : session.Devices()) {
    UGUI::HPBar* bar = device->PlayerWithId("client1")->HPBar.Get();
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->ShownHealth(), 70);
    EXPECT_EQ(bar->HPText->text, "70");
  }
}

TEST_F(HudInAMatchTest, TheReticleMarksTheLocalTargetOnlyAndTheClearedRoomOpensTheWayOnEveryDevice) {
  ASSERT_NO_FATAL_FAILURE(session.Spread("client0", {0, 0, -6}));
  Enemy_Grunt* grunt = session.SpawnGrunt({0, 0, -2});
  ASSERT_NE(grunt, nullptr) << session.Logs();
  // The net id names the same grunt on each device, whereas the pointer is good only for the
  // host's object. It is also read before the grunt dies.
  const std::uint32_t id = grunt->NetId();
  GameDevice& shooter = Client(0);
  // The target must have reached the client, and its reticle must be visible and within 0.01 of
  // the grunt along the ground.
  ASSERT_TRUE(session.StepUntil([&] {
    EnemyBase* seen = CombatSession::EnemyWithNetId(shooter, id);
    return seen && ReticleShown(*shooter.LocalPlayer()) &&
           engine::ToGround(shooter.LocalPlayer()
                                ->Owner()
                                .GetComponent<AttackTargetReticle>()
                                ->Reticle()
                                ->GetTransform()
                                .Position() -
                            seen->GetTransform().Position())
                   .Magnitude() < 0.01f;
  })) << "client0's reticle never reached its target\n"
      << session.Logs();
  EXPECT_EQ(shooter.LocalPlayer()->Owner().GetComponent<AttackTargetReticle>()->TargetNetId(), id);
  // Another device's player never shows a reticle here: each device marks its own target.
  for (GameDevice* device : session.Devices())
    for (PlayerController* player : device->Players()) {
      if (!player->IsLocalPlayer()) {
        EXPECT_FALSE(ReticleShown(*player)) << player->playerID.Get();
      }
    }

  // client0 fires: the grunt dies, its mark goes, and the room is cleared.
  session.GiveStick(0);
  // The count is taken on the shooter's device, so the wait ends once the death has arrived there
  // and not merely on the host.
  ASSERT_TRUE(session.StepUntil([&] { return CombatSession::EnemiesOn(shooter) == 0; }, 600))
      << session.Logs();
  session.Step(2);
  EXPECT_FALSE(ReticleShown(*shooter.LocalPlayer()));
  EXPECT_EQ(Hud(shooter).killCountTxt->text, "Kills: 1/100");

  // The way on opens on every device while the next room comes; its start shows the swarm.
  std::map<GameDevice*, bool> markerSeen;
  // The marker is showing only for a while between rooms, so it is sampled on every check and
  // remembered per device; a look after the wait could miss it.
  ASSERT_TRUE(session.StepUntil([&] {
    for (GameDevice* device : session.Devices())
      if (Hud(*device).GoToNextScene->Owner().ActiveSelf()) markerSeen[device] = true;
    return EveryDeviceIn(kSecondRoom) && session.host->Rooms()->currentRoomIndex.Get() == 2;
  })) << session.Logs();
  ASSERT_TRUE(session.StepUntil([&] {
    for (GameDevice* device : session.Devices())
      if (Hud(*device).GoToNextScene->Owner().ActiveSelf()) markerSeen[device] = true;
    // Open skill offers are answered on the host by taking the first choice, again and again,
    // since a player may have several waiting. An empty offer or a refused pick ends the loop,
    // which would otherwise never finish.
    if (SkillManager* skills = session.host->Skills())
      session.host->Do([&] {
        for (const MatchManager::PlayerData& record : session.host->Match()->players)
          while (const std::vector<int>* offer = skills->OpenOfferOf(record.playerID))
            if (offer->empty() || !skills->TakePick(record.playerID, offer->front())) break;
      });
    return session.host->Match()->matchStarted.Get() && session.FightOnEverywhere();
  })) << session.Logs();
  session.Step(5);
  for (GameDevice* device : session.Devices()) {
    SCOPED_TRACE(device == session.host.get() ? "host" : "a client");
    EXPECT_TRUE(markerSeen[device]);
    HUDManager& hud = Hud(*device);
    // By now the next fight is on, so the marker must be gone again and the swarm counter must
    // have taken over.
    EXPECT_FALSE(hud.GoToNextScene->Owner().ActiveSelf());
    ASSERT_TRUE(hud.swarmIndicatorContainer->ActiveSelf());
    auto* counter = hud.swarmIndicatorContainer->GetComponent<UGUI::SwarmIndicator>();
    EXPECT_EQ(counter->_swarmCountText->text, "SWARM 1/1");
    // One room has been cleared, so the first room image is on and the second is still off.
    EXPECT_TRUE(counter->_roomFillImages[0]->enabled);
    EXPECT_FALSE(counter->_roomFillImages[1]->enabled);
  }
  // Only the reticle's existence is checked, not whether it is visible, because that depends on
  // having a target.
  EXPECT_NE(shooter.LocalPlayer()->Owner().GetComponent<AttackTargetReticle>()->Reticle(), nullptr)
      << "the reticle outlives the room it was made in";
}

}  // namespace
}  // namespace tamo::integrationtest
