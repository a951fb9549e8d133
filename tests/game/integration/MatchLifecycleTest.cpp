// The match's sequence of rooms on a host and two clients: the start room's start, a
// cleared room leading to the next, the end of the match, and players joining midway.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "IntegrationTestSupport.h"
#include "game/gui/RoomUITransition.h"

namespace tamo::integrationtest {
namespace {

using Result = MatchManager::MatchResult;

// The end messages a device showed and hid.
struct Messages {
  std::vector<std::string> shown;  // "template:text:seconds:autoHide"
  int hidden = 0;
  void Bind(GameDevice& device) {
    GuiPort& port = GuiPort::Of(device.runtime);
    port.gui.showTextMessage = [this, &device](const std::string& name, const std::string& text,
                                               float seconds, bool autoHide) {
      std::ostringstream line;
      line << name << ":" << text << ":" << seconds << ":" << (autoHide ? "auto" : "kept");
      shown.push_back(line.str());
      return engine::ObjectRef(device.uiOwner);
    };
    port.gui.hideMessage = [this](const engine::ObjectRef&) { ++hidden; };
  }
};

class MatchLifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (GameDevice* device : session.Devices()) messages[device].Bind(*device);
    ASSERT_NO_FATAL_FAILURE(session.Start());
  }
  MatchManager& Match() { return *session.host->Match(); }
  RoomManager& Rooms() { return *session.host->Rooms(); }
  // Every player picks the first skill of its open choice, as its skill window would.
  void PickFirstSkills() {
    for (GameDevice* device : session.Devices()) {
      SkillManager* skills = device->Skills();
      if (!skills || skills->OfferedSkills.empty()) continue;
      std::string name = skills->OfferedSkills.front()->Name;
      device->Do([&] {
        device->LocalPlayer()->CmdAddSkill(name);
        device->LocalPlayer()->CmdCheckPlayerLevelUpConditions();
      });
    }
  }
  bool FightOn() { return Match().matchStarted.Get() && session.FightOnEverywhere(); }
  void ClearRoom() {
    session.host->Do([&] { Match().CheckMatchEndConditions(); });
  }
  bool EveryDeviceIn(const std::string& room) {
    for (GameDevice* device : session.Devices())
      if (!device->HasScene(room)) return false;
    return true;
  }

  GameSession session;
  std::map<GameDevice*, Messages> messages;
};

TEST_F(MatchLifecycleTest, TheStartRoomHoldsTheFireUntilEveryPlayerHasPickedAFirstSkill) {
  // Paused and holding the fire while the players choose.
  ASSERT_TRUE(session.StepUntil([&] { return !session.clients[1]->Skills()->OfferedSkills.empty(); }));
  EXPECT_FALSE(Match().matchStarted.Get());
  for (GameDevice* device : session.Devices()) EXPECT_TRUE(MatchManager::ceaseFire(device->runtime));
  EXPECT_TRUE(Match().AreClientsNotReady());

  PickFirstSkills();
  ASSERT_TRUE(session.StepUntil([&] { return FightOn(); }));
  EXPECT_EQ(Match().matchResult.Get(), Result::NONE);
  EXPECT_FALSE(Match().MatchStartHandle().IsRunning());
}

TEST_F(MatchLifecycleTest, ClearingTheStartRoomLeadsEveryoneIntoTheNextRoomWithoutAMessage) {
  session.BeginFight();
  ClearRoom();
  EXPECT_EQ(Match().matchResult.Get(), Result::ROOMVICTORY);
  // Each device's win sequence reports ready; the next room comes and its fight starts.
  ASSERT_TRUE(
      session.StepUntil([&] { return EveryDeviceIn(kSecondRoom) && Rooms().currentRoomIndex.Get() == 2; }));
  ASSERT_TRUE(session.StepUntil(
      [&] { return Match().AreClientsNotReady() == false && Match().MatchStartHandle().IsRunning(); }));
  ASSERT_TRUE(session.StepUntil([&] {
    PickFirstSkills();  // nobody has a level to pick in room 2: nothing is sent
    return FightOn();
  }));
  EXPECT_EQ(Rooms().previousRoom.Get(), kStartRoom);
  for (GameDevice* device : session.Devices()) {
    EXPECT_TRUE(messages[device].shown.empty()) << "the start room ends without a message";
    EXPECT_TRUE(device->runtime.FindObjectsOfType<RoomUITransition>().empty()) << "every screen closed";
    EXPECT_NE(device->LocalPlayer()->PlayerState.Get(), PlayerController::State::WIN);
  }
}

TEST_F(MatchLifecycleTest, TheLastRoomsClearIsTheVictoryWithItsMessageAndResultWindow) {
  session.BeginFight();
  ClearRoom();
  ASSERT_TRUE(session.StepUntil([&] { return Rooms().currentRoomIndex.Get() == 2 && FightOn(); }));
  for (GameDevice* device : session.Devices()) device->ui.windows.clear();

  ClearRoom();
  EXPECT_EQ(Match().matchResult.Get(), Result::VICTORY);
  session.StepSeconds(2.4);
  for (GameDevice* device : session.Devices()) {
    EXPECT_EQ(messages[device].shown, std::vector<std::string>{"MatchEndMessage:VICTORY:2:auto"});
    EXPECT_EQ(device->ui.Count("ResultWindow"), 0) << "not before 2.5 s";
  }
  session.StepSeconds(0.3);
  for (GameDevice* device : session.Devices()) EXPECT_EQ(device->ui.Count("ResultWindow"), 1);
  EXPECT_TRUE(MatchManager::ceaseFire(session.host->runtime));
  EXPECT_FALSE(Match().matchStarted.Get());
}

TEST_F(MatchLifecycleTest, APlayerJoiningMidwayNeverRestartsTheRoomNorTheFinishedMatch) {
  session.BeginFight();
  const Vector3 hostAt = session.host->LocalPlayer()->GetTransform().Position();
  GameDevice& late = session.AddClient();
  messages[&late].Bind(late);
  ASSERT_TRUE(session.JoinClient(2));
  session.Step(30);
  // The fight goes on as it was: no room start, nobody moved to a start.
  EXPECT_TRUE(FightOn());
  EXPECT_FALSE(Match().MatchStartHandle().IsRunning());
  EXPECT_EQ(session.host->LocalPlayer()->GetTransform().Position(), hostAt);

  // A cleared room waits for the players who saw it end; the joiner is one of them later.
  ClearRoom();
  ASSERT_TRUE(session.StepUntil([&] { return Rooms().currentRoomIndex.Get() == 2 && FightOn(); }));
  ClearRoom();
  session.StepSeconds(3);
  ASSERT_EQ(Match().matchResult.Get(), Result::VICTORY);

  // Another join after the victory leaves the match over.
  GameDevice& after = session.AddClient();
  messages[&after].Bind(after);
  ASSERT_TRUE(after.manager->JoinGame("host"));
  ASSERT_TRUE(session.StepUntil([&] { return after.HasScene(kSecondRoom) && after.LocalPlayer(); }));
  session.StepSeconds(3);
  EXPECT_EQ(Match().matchResult.Get(), Result::VICTORY);
  EXPECT_EQ(Rooms().currentRoomIndex.Get(), 2);
  EXPECT_FALSE(Match().matchStarted.Get());
}

TEST_F(MatchLifecycleTest, AJoinerWhileTheRoomEndsFollowsEveryoneIntoTheNextRoom) {
  session.BeginFight();
  ClearRoom();
  GameDevice& late = session.AddClient();
  messages[&late].Bind(late);
  ASSERT_TRUE(late.manager->JoinGame("host"));
  // The joiner saw no room end and has no transition screen: it still answers the next
  // room's start, so nobody waits for it.
  ASSERT_TRUE(
      session.StepUntil([&] { return EveryDeviceIn(kSecondRoom) && late.LocalPlayer() && FightOn(); }));
  EXPECT_EQ(Match().matchResult.Get(), Result::NONE);
  EXPECT_EQ(Rooms().currentRoomIndex.Get(), 2);
  EXPECT_FALSE(Match().GetPlayerData("client2").notReady);
}

}  // namespace
}  // namespace tamo::integrationtest
