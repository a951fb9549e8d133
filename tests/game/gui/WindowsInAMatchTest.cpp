// The skill choice, the revive popup, the room-transition screen and the result window
// with the shipped GUI on a host and two clients in one process, pressed by name through
// the real pointer path.
#include <gtest/gtest.h>

#include "engine/scene/Transform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDriver.h"
#include "game/gui/RoomUITransition.h"
#include "game/gui/windows/MenuWindow.h"
#include "tests/game/gui/GuiTestSupport.h"
#include "tests/game/gui/MatchGuiSupport.h"
#include "tests/game/settings/SettingsTestSupport.h"

namespace tamo::integrationtest {
namespace {

using State = PlayerController::State;

// Stands in for an enemy of the room: the match needs only its handle.
class StandInEnemy : public engine::NetworkBehaviour {};
using Result = MatchManager::MatchResult;

class WindowsInAMatch : public ::testing::Test {
 protected:
  // The match up and fighting, every device with its GUI.
  void Begin() {
    ASSERT_NO_FATAL_FAILURE(session.Start());
    session.BeginFight();
    for (GameDevice* device : session.Devices()) ASSERT_NE(AddGui(session, *device), nullptr);
  }
  GameDevice& Client(int index) { return *session.clients[static_cast<size_t>(index)]; }
  MatchManager& Match() { return *session.host->Match(); }
  // A level-up of that player, as enough kills bring it.
  void LevelUp(const std::string& id) {
    session.host->Do([&] {
      Match().UpdateKills(id, static_cast<int>(Match().XpPerLevel / Match().XpPerKill), 50);
      Match().checkLevelUps(id);
    });
  }
  std::vector<GameDevice*> Showing(const std::string& header) {
    std::vector<GameDevice*> devices;
    for (GameDevice* device : session.Devices())
      if (integrationtest::Showing(*device, header)) devices.push_back(device);
    return devices;
  }
  std::string Text(GameDevice& device, const std::string& header, const std::string& path) {
    UGUI::GuiPanelBase* panel = integrationtest::Showing(device, header);
    engine::Transform* at = panel ? panel->Owner().GetTransform().Find(path) : nullptr;
    engine::Text* text = at ? at->Owner().GetComponentInChildren<engine::Text>() : nullptr;
    return text ? text->text : "<none>";
  }
  void ClearRoom() {
    session.host->Do([&] { Match().CheckMatchEndConditions(); });
  }

  GameSession session;
};

TEST_F(WindowsInAMatch, ALevelUpOpensTheChoiceOnTheLevellingDeviceAndItsPickReachesTheServerOnce) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  GameDevice& levelling = Client(0);
  LevelUp("client0");
  ASSERT_TRUE(session.StepUntil([&] { return !Showing("SkillSelectionWindow").empty(); }, 60));
  session.Step(5);
  EXPECT_EQ(Showing("SkillSelectionWindow"), std::vector<GameDevice*>{&levelling});

  // The slots show the offer the server keeps for this player.
  const std::vector<int>* offer = session.host->Skills()->OpenOfferOf("client0");
  ASSERT_NE(offer, nullptr);
  ASSERT_EQ(offer->size(), 3u);
  const auto& catalogue = session.host->Skills()->Skills;
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Text(levelling, "SkillSelectionWindow", "Offer" + std::to_string(i)),
              catalogue[static_cast<size_t>((*offer)[static_cast<size_t>(i)])]->Name);
  EXPECT_EQ(Text(levelling, "SkillSelectionWindow", "Header"), "Level 1!");
  const std::string picked = catalogue[static_cast<size_t>((*offer)[2])]->Name;

  engine::UiDriver driver(levelling.runtime);
  ASSERT_TRUE(driver.Tap("SkillSelectionWindow/Offer2")) << driver.Error();
  session.Step(2);
  ASSERT_TRUE(driver.Tap("SkillSelectionWindow/Confirm")) << driver.Error();
  session.Step(2);
  EXPECT_FALSE(driver.Tap("SkillSelectionWindow/Confirm")) << "the window closed with the pick";
  session.Step(20);

  EXPECT_TRUE(Showing("SkillSelectionWindow").empty());
  EXPECT_EQ(session.host->Skills()->OpenOfferOf("client0"), nullptr);
  EXPECT_FALSE(Match().GetPlayerData("client0").notReady);
  for (GameDevice* device : session.Devices())
    EXPECT_EQ(device->Acquired(), std::vector<std::string>{picked + ":1"}) << "one pick, one level";
  EXPECT_EQ(session.host->log.Count("refused"), 0u) << session.Logs();

  // The host's own player chooses on the host alone.
  LevelUp("host");
  ASSERT_TRUE(session.StepUntil([&] { return !Showing("SkillSelectionWindow").empty(); }, 60));
  session.Step(5);
  EXPECT_EQ(Showing("SkillSelectionWindow"), std::vector<GameDevice*>{session.host.get()});
}

TEST_F(WindowsInAMatch, TheRevivePopupReachesItsPlayerAloneAndBothAnswersWork) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  // An enemy holds the room, so a player's end check is no cleared room.
  session.host->Do([&] {
    SceneObject* enemy = session.host->runtime.CreateObject("Enemy");
    enemy->AddComponent<engine::NetworkIdentity>();
    Match().AddEnemy(enemy->AddComponent<StandInEnemy>());
  });
  auto dies = [&](const std::string& id, bool reviveLeft) {
    if (!reviveLeft)
      session.host->Do([&] {
        MatchManager::PlayerData record = Match().GetPlayerData(id);
        record.hasRevive = false;
        Match().SetPlayerData(record);
      });
    session.Damage(id, 500);
    session.StepSeconds(3.5);  // the owner's revive check comes three seconds after the death
  };
  // Revive: the player stands again everywhere.
  dies("client1", true);
  EXPECT_EQ(Showing("RevivePopup"), std::vector<GameDevice*>{&Client(1)});
  engine::UiDriver reviving(Client(1).runtime);
  ASSERT_TRUE(reviving.Tap("RevivePopup/Revive")) << reviving.Error();
  session.StepSeconds(2.5);
  EXPECT_TRUE(Showing("RevivePopup").empty());
  for (GameDevice* device : session.Devices()) {
    EXPECT_EQ(device->PlayerWithId("client1")->PlayerState.Get(), State::IDLE);
    EXPECT_FLOAT_EQ(device->PlayerWithId("client1")->_Health.Get(), 100);
  }

  // Giving up reaches the server: with everyone down and the last offer declined, the match
  // is lost (an offer left open would hold the defeat off).
  dies("host", false);
  dies("client1", false);
  EXPECT_TRUE(Showing("RevivePopup").empty()) << "no offer without a revive left";
  dies("client0", true);
  EXPECT_EQ(Showing("RevivePopup"), std::vector<GameDevice*>{&Client(0)});
  EXPECT_EQ(Match().matchResult.Get(), Result::NONE);
  engine::UiDriver givingUp(Client(0).runtime);
  ASSERT_TRUE(givingUp.Tap("RevivePopup/GiveUp")) << givingUp.Error();
  session.Step(10);
  EXPECT_TRUE(Showing("RevivePopup").empty());
  EXPECT_EQ(Match().matchResult.Get(), Result::DEFEAT);
  EXPECT_EQ(Client(0).log.Count("called on client"), 0u) << "nothing server-only ran on the client";
}

TEST_F(WindowsInAMatch, TheRoomTransitionScreensReadyReportLetsTheNextRoomStart) {
  ASSERT_NO_FATAL_FAILURE(Begin());
  ClearRoom();
  // Every device covers its view with the authored screen while the rooms change.
  ASSERT_TRUE(session.StepUntil(
      [&] {
        for (GameDevice* device : session.Devices())
          if (device->runtime.FindObjectsOfType<RoomUITransition>().empty()) return false;
        return true;
      },
      200));
  for (GameDevice* device : session.Devices())
    EXPECT_EQ(device->runtime.FindObjectsOfType<RoomUITransition>()[0]->Owner().Name(), "RoomLoadingScreen");

  ASSERT_TRUE(session.StepUntil([&] { return session.host->Rooms()->currentRoomIndex.Get() == 2; }));
  ASSERT_NO_FATAL_FAILURE(session.BeginFight());
  for (GameDevice* device : session.Devices()) {
    EXPECT_TRUE(device->HasScene(kSecondRoom));
    EXPECT_TRUE(device->runtime.FindObjectsOfType<RoomUITransition>().empty()) << "every screen closed";
  }
  // Every device reported in time: nobody was waited out.
  EXPECT_EQ(session.host->log.Count("has not reported ready"), 0u) << session.Logs();
}

TEST_F(WindowsInAMatch, TheResultWindowRecordsTheHighestRoomAndTheMenuShowsItAfterARestart) {
  testing_settings::TempFolder folder;
  const auto file = folder.Path() / "preferences.json";
  // The second client keeps its preferences in a file.
  session.clients.pop_back();
  session.gametest::Session<GameDevice>::AddClient(
      std::make_unique<GameDevice>(session.network, 201, "client1", file));
  ASSERT_NO_FATAL_FAILURE(Begin());

  ClearRoom();
  ASSERT_TRUE(session.StepUntil([&] { return session.host->Rooms()->currentRoomIndex.Get() == 2; }));
  ASSERT_NO_FATAL_FAILURE(session.BeginFight());
  ClearRoom();
  ASSERT_EQ(Match().matchResult.Get(), Result::VICTORY);
  ASSERT_TRUE(session.StepUntil([&] { return Showing("ResultWindow").size() == 3; }, 300));
  for (GameDevice* device : session.Devices()) {
    EXPECT_EQ(device->runtime.Prefs().GetInt("HighestRoom"), 1);
    EXPECT_EQ(Text(*device, "ResultWindow", "RoomNumber"), "1<size=50%>/1</size>");
  }

  // The device starts again on the same preferences: its menu shows the best.
  guitest::GuiDevice restarted(guitest::GuiDevice::Consent::Given, {}, true, file);
  restarted.Do([&] { restarted.gui->OpenWindow("MainMenu", false); });
  restarted.Step();
  UGUI::MenuWindow* menu = UGUI::MenuWindow::Instance(restarted.runtime);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->progressText->text, "<size=150%><color=\"orange\">1</color></size>/ 30");
}

}  // namespace
}  // namespace tamo::integrationtest
