// A client's pause, the scene-change volume's teleport and a player who joins mid-match.
#include <gtest/gtest.h>

#include "IntegrationTestSupport.h"
#include "engine/net/NetworkTransform.h"
#include "engine/physics/Colliders.h"

namespace tamo::integrationtest {
namespace {

// Compares the speed exactly, which works because the callers pass 0 and 1, and a float holds both
// without rounding. One device that differs in speed or cease fire makes the answer false, so a
// StepUntil on it waits for the slowest device.
bool SpeedEverywhere(GameSession& session, float speed, bool ceaseFire) {
  for (GameDevice* device : session.Devices())
    if (MatchManager::GameSpeed(device->runtime) != speed ||
        MatchManager::ceaseFire(device->runtime) != ceaseFire)
      return false;
  return true;
}

TEST(GamePause, AClientsPauseFreezesEveryDeviceAndHoldsTheFire) {
  GameSession session;
  ASSERT_NO_FATAL_FAILURE(session.Start());
  session.BeginFight();
  GameDevice& client = *session.clients[1];
  // The pause is asked for on the client's own device, so seeing it on the host and the other
  // client proves that it travelled through the network.
  client.Do([&] { client.LocalPlayer()->StartPause(true); });
  ASSERT_TRUE(session.StepUntil([&] { return SpeedEverywhere(session, 0, true); }, 30));

  // Nobody takes damage while the fire is held.
  session.Damage("client0", 40);
  // The steps give the hit time to arrive. Without them the health would still read 100 even if
  // the damage were on its way.
  session.Step(5);
  EXPECT_FLOAT_EQ(session.OwnCopy(0)->_Health.Get(), 100);

  client.Do([&] { client.LocalPlayer()->StartPause(false); });
  ASSERT_TRUE(session.StepUntil([&] { return SpeedEverywhere(session, 1, false); }, 30));
  // The same hit as before now counts: 100 - 40 = 60. A result of 20 would mean that the hit made
  // during the pause had only been put off.
  session.Damage("client0", 40);
  session.Step(5);
  EXPECT_FLOAT_EQ(session.OwnCopy(0)->_Health.Get(), 60);
}

TEST(GameRooms, TheSceneChangeVolumeTeleportsEveryPlayerToAStartAndTheyReportReady) {
  // As many players as the test room has start positions, so none is stacked on another.
  GameSession session(1);
  ASSERT_NO_FATAL_FAILURE(session.Start());
  session.BeginFight();
  engine::SceneObject* volume = session.host->runtime.FindWithTag("SceneChangeTrigger");
  ASSERT_NE(volume, nullptr);
  // One unit below the volume's position, where the player's own position is to be placed.
  const Vector3 inside = volume->GetTransform().Position() - Vector3{0, 1, 0};

  // Client 0 walks into the volume on its own device; the server's copy follows it there.
  GameDevice& walker = *session.clients[0];
  walker.Do([&] { walker.LocalPlayer()->GetTransform().SetPosition(inside); });
  MatchManager* match = session.host->Match();
  // Both waits are needed, in this order. Before the volume is entered nobody is marked not ready,
  // so waiting only for the second condition would succeed at once, before any teleport.
  ASSERT_TRUE(session.StepUntil([&] { return match->AreClientsNotReady(); }, 120))
      << "the volume was not entered on the server";
  ASSERT_TRUE(session.StepUntil([&] { return !match->AreClientsNotReady(); }, 120));
  // Lets the teleported positions reach the copies on the other devices, which the loop below
  // checks as well.
  session.Step(20);

  const std::vector<Vector3> starts{{-3, 0, -7}, {3, 0, -7}};
  // Compares on the ground plane only: the height is set to 0, so a player standing at (3, 1, -7)
  // still counts as being at the start (3, 0, -7).
  auto atAStart = [&](const Vector3& at) {
    for (const Vector3& start : starts)
      if ((Vector3{at.x, 0, at.z} - start).Magnitude() < 0.05f) return true;
    return false;
  };
  for (GameDevice* device : session.Devices()) {
    SCOPED_TRACE(device->runtime.Prefs().GetString("playerID"));
    // Covers the device's copies of all players, not just its own, so a teleport that reached only
    // the owner's device would fail here.
    for (PlayerController* player : device->Players()) {
      SCOPED_TRACE(player->playerID.Get());
      Vector3 at = player->GetTransform().Position();
      EXPECT_TRUE(atAStart(at)) << at.x << ", " << at.z;
    }
  }
  // One player at each start.
  Vector3 hostAt = session.host->LocalPlayer()->GetTransform().Position();
  Vector3 clientAt = session.clients[0]->LocalPlayer()->GetTransform().Position();
  // The starts are 6 apart and each player may be 0.05 off, so two players at different starts are
  // at least 5.9 apart, while two at the same start are at most 0.1 apart.
  EXPECT_GT((hostAt - clientAt).Magnitude(), 5.f);
}

TEST(GameRooms, ALateJoinerGetsTheRoomItsRecordAndTheCurrentSpeedAndSkills) {
  GameSession session(1);
  ASSERT_NO_FATAL_FAILURE(session.Start());
  session.BeginFight();
  MatchManager* match = session.host->Match();
  GameDevice& first = *session.clients[0];
  session.OfferSkill("client0", "Thick Skin");
  first.Do([&] { first.LocalPlayer()->CmdAddSkill("Thick Skin"); });
  session.Step(5);
  // Everything here is set before the late client exists, so its device can only learn it from
  // what joining brings. The speed 0.5 is neither the paused 0 nor the normal 1, so a default
  // value can't pass for it.
  session.host->Do([&] {
    match->UpdateKills("client0", 3, 50);
    match->SetCeaseFire(true);
    match->SetServerGameSpeed(0.5f);
  });
  session.Step(5);

  GameDevice& late = session.AddClient();
  // The index counts from 0 among the clients: the newcomer is the second one, and its record goes
  // by "client1".
  ASSERT_TRUE(session.JoinClient(1));
  ASSERT_TRUE(session.StepUntil([&] { return session.AllSeeAll(); }));
  session.Step(10);

  EXPECT_TRUE(late.HasScene(kStartRoom));
  ASSERT_NE(late.Rooms(), nullptr);
  EXPECT_EQ(late.Rooms()->currentRoom(), kStartRoom);
  EXPECT_EQ(late.Rooms()->MaxRooms(), 2);
  EXPECT_TRUE(late.Match()->matchStarted.Get());
  EXPECT_FLOAT_EQ(MatchManager::GameSpeed(late.runtime), 0.5f);
  EXPECT_TRUE(MatchManager::ceaseFire(late.runtime));
  // Its record joins the others; the earlier records are untouched.
  EXPECT_TRUE(match->GetPlayerData("client1").hasRevive);
  EXPECT_EQ(match->GetPlayerData("client0").killCount, 3);
  // The host, client0 and the newcomer.
  EXPECT_EQ(match->activePlayers.size(), 3u);
  // The group's skills are the newcomer's too, on its device as on the server.
  EXPECT_EQ(late.Acquired(), std::vector<std::string>{"Thick Skin:1"});
  // Each player's copy on the late device must carry the bonus, including those of the players who
  // were there before it.
  for (PlayerController* player : late.Players()) {
    SCOPED_TRACE(player->playerID.Get());
    EXPECT_FLOAT_EQ(player->MaxHpBoni, 1.2f);
  }
  // The bonus applied to a base of 100: 100 * 1.2 = 120.
  EXPECT_FLOAT_EQ(session.ServerCopy("client1")->_MaxHp, 120);
  EXPECT_EQ(session.host->Acquired(), std::vector<std::string>{"Thick Skin:1"});
  // The others see the newcomer with its health.
  for (GameDevice* device : session.Devices()) {
    PlayerController* newcomer = device->PlayerWithId("client1");
    ASSERT_NE(newcomer, nullptr);
    // Measured against the server's value rather than a fixed number, so the check is that the
    // devices agree.
    EXPECT_FLOAT_EQ(newcomer->_Health.Get(), session.ServerCopy("client1")->_Health.Get());
  }
}

TEST(GameRooms, TheNextRoomLoadsOnTopAndItsStartsTakeThePlayersAndTheLateJoiner) {
  GameSession session(1);
  ASSERT_NO_FATAL_FAILURE(session.Start());
  session.BeginFight();
  // What the room end does once everyone is ready: the next index, loaded on top.
  session.host->Do([&] {
    RoomManager* rooms = session.host->Rooms();
    // The index goes up first because GetRoom below is asked with the new value, 2. The load mode
    // likewise has to be set before the scene change that uses it.
    rooms->IncreaseRoomIndex();
    session.host->manager->loadSceneMode = engine::LoadSceneMode::Additive;
    session.host->manager->ServerChangeScene(rooms->GetRoom(rooms->currentRoomIndex.Get()));
  });
  ASSERT_TRUE(session.StepUntil([&] { return session.host->SceneLoadedCount(kSecondRoom) == 1; }));
  ASSERT_TRUE(session.StepUntil([&] { return session.clients[0]->HasScene(kSecondRoom); }));
  // The start room is still loaded at this point, so its start positions must have given way to
  // those of the new room. The loop would pass on an empty list, which is why the count is checked
  // after it.
  for (engine::Transform* start : session.host->manager->startPositions())
    EXPECT_EQ(session.host->runtime.Scenes().GetScene(start->Owner().Scene())->name, kSecondRoom);
  EXPECT_EQ(session.host->manager->startPositions().size(), 2u);

  MatchManager* match = session.host->Match();
  session.host->Do([&] { match->TeleportToNextRoom(); });
  ASSERT_TRUE(session.StepUntil([&] { return !match->AreClientsNotReady(); }, 120));
  EXPECT_EQ(session.clients[0]->Rooms()->currentRoomIndex.Get(), 2);
  EXPECT_EQ(session.clients[0]->Rooms()->currentRoom(), kSecondRoom);

  GameDevice& late = session.AddClient();
  ASSERT_TRUE(late.manager->JoinGame("host"));
  // Having the scene is not enough: the client must also be ready, own a player, and have that
  // player alive in the server's record before its state is read below.
  ASSERT_TRUE(session.StepUntil([&] {
    return late.HasScene(kSecondRoom) && late.Client().IsReady() && late.LocalPlayer() &&
           match->GetPlayerData("client1").player.IsAlive();
  }));
  EXPECT_FALSE(late.HasScene(kStartRoom));  // the current room only
  EXPECT_EQ(late.Rooms()->currentRoom(), kSecondRoom);
  for (GameDevice* device : session.Devices())
    EXPECT_EQ(device->log.Count(engine::LogType::Error), 0u)
        << (device->log.Entries().empty() ? "" : device->log.Entries().front().text);
}

}  // namespace
}  // namespace tamo::integrationtest
