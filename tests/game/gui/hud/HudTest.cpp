// The shipped HUD on one device: what the port's calls show, the swarm counter and the
// way-open marker as the match starts rooms, and the one HUD per device.
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/core/GameEvent.h"
#include "game/gui/GuiPort.h"
#include "game/gui/hud/HUDManager.h"
#include "game/gui/hud/SwarmIndicator.h"
#include "game/match/MatchManager.h"
#include "game/match/RoomManager.h"
#include "tests/game/gui/GuiTestSupport.h"

namespace tamo::guitest {
namespace {

using UGUI::HUDManager;

struct HudDevice : GuiDevice {
  HudDevice() {
    hud = HUDManager::Instance(runtime);
    port = &GuiPort::Of(runtime);
  }
  // A match and a room list of `rooms` rooms standing at `index`, as a device in a match has.
  void EnterMatch(int rooms, int index) {
    Do([&] {
      SceneObject* managers = runtime.CreateObject("Managers");
      managers->AddComponent<MatchManager>();
      roomManager = managers->AddComponent<RoomManager>();
      for (int i = 1; i <= rooms; ++i) roomManager->_SyncRoomList.Add("Room" + std::to_string(i));
      roomManager->currentRoomIndex = index;
    });
    Step();
  }
  void MatchStart() {
    Do([] { GameEvent::TriggerEvent("MatchStart"); });
    Step(2);
  }
  bool SwarmShown() const { return hud->swarmIndicatorContainer->ActiveSelf(); }
  bool MarkerShown() const { return hud->GoToNextScene->Owner().ActiveSelf(); }

  HUDManager* hud = nullptr;
  GuiPort* port = nullptr;
  RoomManager* roomManager = nullptr;
};

TEST(Hud, ThePortsNumbersReachTheShippedHud) {
  HudDevice device;
  ASSERT_NE(device.hud, nullptr);
  ASSERT_TRUE(device.port->HasHud());
  struct Case {
    float maxHp, health, fill;
  };
  for (const Case& c :
       {Case{100, 150, 1}, Case{100, -5, 0}, Case{100, 40, 0.4f}, Case{0, 0, 0}, Case{100, 100, 1}}) {
    device.port->HPChanged(c.maxHp, c.health);
    EXPECT_FLOAT_EQ(device.hud->HPBar->FillAmount(), c.fill) << c.maxHp << " " << c.health;
  }

  device.port->UpdateXP(0, 30, 100, 0);
  EXPECT_EQ(device.hud->levelTxt->text, "LEVEL: 1");
  EXPECT_FLOAT_EQ(device.hud->XPBar->minValue, 0);
  EXPECT_FLOAT_EQ(device.hud->XPBar->maxValue, 100);
  EXPECT_FLOAT_EQ(device.hud->XPBar->Value(), 30);
  device.port->UpdateXP(100, 250, 300, 1);
  EXPECT_EQ(device.hud->levelTxt->text, "LEVEL: 2");
  EXPECT_FLOAT_EQ(device.hud->XPBar->NormalizedValue(), 0.75f);
  device.port->SetMaxLevel();
  EXPECT_EQ(device.hud->levelTxt->text, "LEVEL: MAX");
  EXPECT_FLOAT_EQ(device.hud->XPBar->Value(), 1);
  EXPECT_FLOAT_EQ(device.hud->XPBar->maxValue, 1);

  device.port->ShowKills(12345);
  EXPECT_EQ(device.hud->killCountTxt->text, "Kills: 12345/100");
  // The address comes from outside: shown as it stands, never read as markup.
  device.port->SetAddressLabel("Public IP: <b>203.0.113.9</b>");
  EXPECT_EQ(device.hud->ipText->text, "Public IP: <b>203.0.113.9</b>");
  EXPECT_FALSE(device.hud->ipText->richText);
  EXPECT_EQ(device.log.Count(engine::LogType::Error), 0u);
}

TEST(Hud, ATouchStickHidesTheListedPartsUntilItIsReleased) {
  HudDevice device;
  ASSERT_FALSE(device.hud->ObjectsToShowOrHide.empty());
  device.port->HideHudContent();
  for (const auto& object : device.hud->ObjectsToShowOrHide)
    EXPECT_FALSE(object->ActiveSelf()) << object->Name();
  device.port->ShowHudContent();
  for (const auto& object : device.hud->ObjectsToShowOrHide)
    EXPECT_TRUE(object->ActiveSelf()) << object->Name();
}

TEST(Hud, TheSwarmCounterCountsFightingRoomsAndLightsOneImagePerRoomReached) {
  HudDevice device;
  EXPECT_FALSE(device.SwarmShown()) << "hidden until a fighting room starts";
  device.EnterMatch(6, 3);
  device.MatchStart();
  ASSERT_TRUE(device.SwarmShown());
  auto* counter = device.hud->swarmIndicatorContainer->GetComponent<UGUI::SwarmIndicator>();
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->_swarmCountText->text, "SWARM 2/5");
  ASSERT_GE(counter->_roomFillImages.size(), 3u);
  for (size_t k = 0; k < counter->_roomFillImages.size(); ++k)
    EXPECT_EQ(counter->_roomFillImages[k]->enabled, k < 2) << k;

  // The next room's start counts on, without a further event once the counter is shown.
  device.Do([&] { device.roomManager->currentRoomIndex = 4; });
  device.MatchStart();
  EXPECT_EQ(counter->_swarmCountText->text, "SWARM 3/5");
  EXPECT_TRUE(counter->_roomFillImages[2]->enabled);
}

TEST(Hud, TheWayOpenMarkerTakesTheSwarmCountersPlaceOutsideTheStartRoom) {
  HudDevice device;
  // Without a match the marker is left alone.
  device.port->ShowGoToNextScreen(true);
  EXPECT_FALSE(device.MarkerShown());

  device.EnterMatch(6, 2);
  device.MatchStart();
  EXPECT_TRUE(device.SwarmShown());
  device.port->ShowGoToNextScreen(true);
  EXPECT_TRUE(device.MarkerShown());
  EXPECT_FALSE(device.SwarmShown());
  // The next room's start takes the marker away again.
  device.MatchStart();
  EXPECT_FALSE(device.MarkerShown());
  EXPECT_TRUE(device.SwarmShown());

  // In the start room the swarm counter stays hidden whatever the marker does.
  device.Do([&] { device.roomManager->currentRoomIndex = 1; });
  device.MatchStart();
  EXPECT_FALSE(device.SwarmShown());
  device.port->ShowGoToNextScreen(true);
  EXPECT_TRUE(device.MarkerShown());
  EXPECT_FALSE(device.SwarmShown());
}

TEST(Hud, ASecondHudRemovesItselfAndTheFirstKeepsThePort) {
  HudDevice device;
  SceneObject* second = nullptr;
  device.Do([&] { second = device.runtime.Content().Instantiate("ui/hud/HUD"); });
  ASSERT_NE(second, nullptr);
  device.Step(2);
  EXPECT_EQ(HUDManager::Instance(device.runtime), device.hud);
  EXPECT_EQ(second->GetComponent<HUDManager>(), nullptr);
  EXPECT_TRUE(second->ActiveSelf()) << "its object stays";
  device.port->ShowKills(3);
  EXPECT_EQ(device.hud->killCountTxt->text, "Kills: 3/100");
}

}  // namespace
}  // namespace tamo::guitest
