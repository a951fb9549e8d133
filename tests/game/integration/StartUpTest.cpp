// Hosting and joining as the game does it: the network manager, the online scene's managers,
// the shipped player template and the test room working together.
#include <gtest/gtest.h>

#include "IntegrationTestSupport.h"

namespace tamo::integrationtest {
namespace {

TEST(GameStartUp, EachPlayerStartsRegistersItsIdentityAndGetsARecord) {
  GameSession session;
  ASSERT_NO_FATAL_FAILURE(session.Start());
  MatchManager* match = session.host->Match();
  ASSERT_NE(match, nullptr);
  EXPECT_EQ(match->activePlayers.size(), 3u);
  // The match is told of the room when it is loaded and again for each client that came
  // in after it.
  EXPECT_EQ(session.host->SceneLoadedCount(kStartRoom), 3u);
  for (const char* id : {"host", "client0", "client1"}) {
    SCOPED_TRACE(id);
    MatchManager::PlayerData record = match->GetPlayerData(id);
    ASSERT_TRUE(record.player.IsAlive());
    EXPECT_TRUE(record.hasRevive);
    EXPECT_EQ(record.killCount, 0);
    EXPECT_EQ(std::count(match->activePlayers.begin(), match->activePlayers.end(), record.player), 1);
  }
  for (GameDevice* device : session.Devices()) {
    SCOPED_TRACE(device->runtime.Prefs().GetString("playerID"));
    // The room sits on top of the online scene everywhere, with the same drawn sequence.
    EXPECT_TRUE(device->HasScene(std::string(TamoNetworkManager::OnlineSceneName)));
    EXPECT_TRUE(device->HasScene(kStartRoom));
    ASSERT_NE(device->Rooms(), nullptr);
    EXPECT_EQ(device->Rooms()->currentRoom(), kStartRoom);
    EXPECT_EQ(device->Rooms()->MaxRooms(), 2);
    // Each device's own player is its Instance, with its identity, full health and the
    // template's weapon; the shared skills start empty from the shipped records.
    PlayerController* own = device->LocalPlayer();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->playerID.Get(), device->runtime.Prefs().GetString("playerID"));
    EXPECT_FLOAT_EQ(own->_Health.Get(), own->_MaxHp);
    ASSERT_NE(own->equippedWeapon, nullptr);
    EXPECT_EQ(own->equippedWeapon->ID, "Pistol");
    ASSERT_NE(device->Skills(), nullptr);
    EXPECT_EQ(device->Skills()->Skills.size(), 19u);
    EXPECT_TRUE(device->Acquired().empty());
    EXPECT_FALSE(device->ui.hpChanges.empty());
    EXPECT_EQ(device->log.Count("Command "), 0u) << "a command was refused";
    EXPECT_EQ(device->log.Count(engine::LogType::Error), 0u)
        << (device->log.Entries().empty() ? "" : device->log.Entries().front().text);
  }
}

// The online scene and room list as shipped: the same start, in the shipped start room.
TEST(GameStartUp, TheShippedOnlineSceneHostsTheStartRoom) {
  GameSession session(2, true);
  ASSERT_NO_FATAL_FAILURE(session.Start());
  EXPECT_EQ(session.host->Match()->activePlayers.size(), 3u);
  for (GameDevice* device : session.Devices()) {
    SCOPED_TRACE(device->runtime.Prefs().GetString("playerID"));
    ASSERT_NE(device->Rooms(), nullptr);
    EXPECT_EQ(device->Rooms()->currentRoom(), kShippedStartRoom);
    EXPECT_TRUE(device->HasScene(kShippedStartRoom));
    ASSERT_NE(device->Skills(), nullptr);
    EXPECT_EQ(device->Skills()->Skills.size(), 19u);
    EXPECT_EQ(device->log.Count(engine::LogType::Error), 0u)
        << (device->log.Entries().empty() ? "" : device->log.Entries().front().text);
  }
}

}  // namespace
}  // namespace tamo::integrationtest
