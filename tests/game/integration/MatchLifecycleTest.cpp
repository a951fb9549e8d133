// The match's sequence of rooms on a host and two clients: the start room's start, a
// cleared room leading to the next, the end of the match, and players joining midway.
#include <gtest/gtest.h>

#include "MatchFlowSupport.h"
#include "engine/ecs/EntityLink.h"
#include "game/enemies/Hybrid_DestroyMe.h"
#include "game/enemies/Hybrid_EnemySpawnPoint.h"
#include "game/gui/RoomUITransition.h"

namespace tamo::integrationtest {
namespace {

using Result = MatchManager::MatchResult;

class MatchLifecycleTest : public MatchFlowTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(session.Start()); }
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

TEST_F(MatchLifecycleTest, ARestartAfterTheVictoryPlaysTheSequenceAgainFromTheFirstRoom) {
  session.BeginFight();
  ClearRoom();
  ASSERT_TRUE(session.StepUntil([&] { return Rooms().currentRoomIndex.Get() == 2 && FightOn(); }));
  ClearRoom();
  ASSERT_EQ(Match().matchResult.Get(), Result::VICTORY);
  session.StepSeconds(3);

  session.host->Do([&] { Match().RestartMatch(); });
  ASSERT_TRUE(session.StepUntil([&] { return EveryDeviceIn(kStartRoom) && FightOn(); }));
  session.StepSeconds(2.5);  // every player respawned
  ExpectEveryDevice("fighting NONE room 1");
  ClearRoom();
  EXPECT_EQ(Match().matchResult.Get(), Result::ROOMVICTORY) << "the first room leads on, it does not win";
}

TEST_F(MatchLifecycleTest, APlayerJoiningMidwayNeverRestartsTheRoomNorTheFinishedMatch) {
  session.BeginFight();
  const Vector3 hostAt = session.host->LocalPlayer()->GetTransform().Position();
  AddLateClient();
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
  GameDevice& after = AddLateClient();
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
  GameDevice& late = AddLateClient();
  ASSERT_TRUE(late.manager->JoinGame("host"));
  // The joiner saw no room end and has no transition screen: it still answers the next
  // room's start, so nobody waits for it.
  ASSERT_TRUE(
      session.StepUntil([&] { return EveryDeviceIn(kSecondRoom) && late.LocalPlayer() && FightOn(); }));
  EXPECT_EQ(Match().matchResult.Get(), Result::NONE);
  EXPECT_EQ(Rooms().currentRoomIndex.Get(), 2);
  EXPECT_FALSE(Match().GetPlayerData("client2").notReady);
}

// Three rooms: the start room is left behind once the third room's fight is on.
class RoomsLeftBehindTest : public MatchFlowTest {
 protected:
  void SetUp() override {
    session.host->scenes.rooms = {kStartRoom, kSecondRoom, kThirdRoom};
    ASSERT_NO_FATAL_FAILURE(session.Start());
  }
};

TEST_F(RoomsLeftBehindTest, GoOnEveryDeviceWithTheSwarmTheyReleasedTheRoomJustLeftStays) {
  session.BeginFight();
  GameDevice& host = *session.host;
  host.Do([&] {
    const engine::Scene* room = host.runtime.Scenes().GetSceneByName(kStartRoom);
    SceneObject* object = host.runtime.CreateObjectInScene("SpawnPoint", room->id);
    object->AddComponent<engine::EntityLink>();
    Hybrid_EnemySpawnPoint* point = object->AddComponent<Hybrid_EnemySpawnPoint>();
    point->Enemy = engine::AssetRef{"templates/Enemy_Swarm"};
    point->SpawnTime = 0.5f;
    point->MaxEnemies = 2;
  });
  auto swarmEverywhere = [&](size_t count) {
    for (GameDevice* device : session.Devices())
      if (device->runtime.FindObjectsOfType<Hybrid_DestroyMe>().size() != count) return false;
    return true;
  };
  ASSERT_TRUE(session.StepUntil([&] { return swarmEverywhere(2); }));

  ClearRoom();
  ASSERT_TRUE(session.StepUntil([&] { return Rooms().currentRoomIndex.Get() == 2 && FightOn(); }));
  session.Step(30);
  // The room just left stays (its barrier is the one "OpenTopBarrier" opens), swarm and all.
  EXPECT_TRUE(EveryDeviceIn(kStartRoom));
  EXPECT_TRUE(swarmEverywhere(2));

  ClearRoom();
  ASSERT_TRUE(session.StepUntil([&] { return Rooms().currentRoomIndex.Get() == 3 && PlayUntilFightOn(); }));
  ASSERT_TRUE(session.StepUntil([&] {
    for (GameDevice* device : session.Devices())
      if (device->HasScene(kStartRoom)) return false;
    return swarmEverywhere(0);
  })) << "the start room and its swarm are gone";
  EXPECT_TRUE(EveryDeviceIn(kSecondRoom));
  EXPECT_TRUE(EveryDeviceIn(kThirdRoom));
  EXPECT_EQ(host.log.Count(engine::LogType::Error), 0u) << session.Logs();
}

// The first room, left behind, loads again: the clients are held not ready meanwhile, and
// the end of the cease fire still reaches them.
TEST_F(RoomsLeftBehindTest, ARestartAfterTheVictoryLoadsTheFirstRoomAgainWithTheFightOn) {
  session.BeginFight();
  for (int room = 2; room <= 3; ++room) {
    ClearRoom();
    ASSERT_TRUE(
        session.StepUntil([&] { return Rooms().currentRoomIndex.Get() == room && PlayUntilFightOn(); }));
  }
  ClearRoom();
  ASSERT_EQ(Match().matchResult.Get(), Result::VICTORY);
  session.StepSeconds(3);
  ASSERT_FALSE(session.host->HasScene(kStartRoom));

  session.host->Do([&] { Match().RestartMatch(); });
  ASSERT_TRUE(session.StepUntil([&] { return EveryDeviceIn(kStartRoom) && FightOn(); }));
  session.StepSeconds(2.5);
  ExpectEveryDevice("fighting NONE room 1");
}

// A player joining in each state of the match, as the room sequence goes through it.
enum class JoinDuring { WaitingForTheFirstRoom, StartRoomStarting, NextRoomStarting, Defeat };

struct JoinCase {
  const char* name;
  JoinDuring during;
  // What every device, the joiner's included, knows of the match once the join has settled.
  const char* settled;
};

class JoiningTest : public MatchFlowTest, public ::testing::WithParamInterface<JoinCase> {
 protected:
  // Every player is down for good with an enemy left: the room is lost.
  void LoseTheRoom() {
    session.host->Do([&] {
      SceneObject* enemy = session.host->runtime.CreateObject("Enemy");
      enemy->AddComponent<engine::NetworkIdentity>();
      Match().AddEnemy(enemy->AddComponent<StandInEnemy>());
      for (MatchManager::PlayerData record : Match().players) {
        record.hasRevive = false;
        Match().SetPlayerData(record);
      }
    });
    for (const char* id : {"host", "client0", "client1"}) session.Damage(id, 500);
    session.StepSeconds(3.5);  // each device's revive check, which finds none left
    ClearRoom();               // the end check, as the room's next event would run it
    ASSERT_EQ(Match().matchResult.Get(), Result::DEFEAT);
    session.StepSeconds(3);
  }
};

// The joiner is carried along by the state it finds: a start under way goes on and takes it
// in, a lost room stays lost. It never holds the others, and sees no end message of a room
// it was not in.
TEST_P(JoiningTest, TheJoinerFollowsTheMatchAsItStands) {
  const JoinCase& c = GetParam();
  GameDevice* joiner = nullptr;
  if (c.during == JoinDuring::WaitingForTheFirstRoom) {
    GameDevice& late = *(joiner = &AddLateClient());
    ASSERT_TRUE(session.host->manager->HostGame());
    ASSERT_TRUE(session.StepUntil(
        [&] { return session.host->HasScene(std::string(TamoNetworkManager::OnlineSceneName)); }));
    ASSERT_FALSE(session.host->HasScene(kStartRoom));
    ASSERT_TRUE(late.manager->JoinGame("host"));
    ASSERT_TRUE(session.StepUntil([&] { return session.Joined(late, "client2"); }));
    for (size_t i = 0; i < 2; ++i) ASSERT_TRUE(session.JoinClient(i));
  } else {
    ASSERT_NO_FATAL_FAILURE(session.Start());
    switch (c.during) {
      case JoinDuring::StartRoomStarting:
        ASSERT_TRUE(session.StepUntil([&] { return !session.clients[1]->Skills()->OfferedSkills.empty(); }));
        break;
      case JoinDuring::NextRoomStarting:
        session.BeginFight();
        ClearRoom();
        ASSERT_TRUE(session.StepUntil(
            [&] { return Rooms().currentRoomIndex.Get() == 2 && Match().MatchStartHandle().IsRunning(); }));
        break;
      case JoinDuring::Defeat:
        session.BeginFight();
        ASSERT_NO_FATAL_FAILURE(LoseTheRoom());
        break;
      default:
        break;
    }
    GameDevice& late = *(joiner = &AddLateClient());
    ASSERT_TRUE(late.manager->JoinGame("host"));
    ASSERT_TRUE(session.StepUntil([&] { return late.LocalPlayer() && late.Match() && late.Rooms(); }));
  }
  GameDevice& late = *joiner;
  if (c.during == JoinDuring::Defeat) {
    session.StepSeconds(3);
  } else {
    ASSERT_TRUE(PlayUntilFightOn());
  }
  ExpectEveryDevice(c.settled);
  EXPECT_FALSE(Match().GetPlayerData("client2").notReady);
  EXPECT_TRUE(messages[&late].shown.empty());
  EXPECT_EQ(late.ui.Count("ResultWindow"), 0);
  EXPECT_NE(late.LocalPlayer()->PlayerState.Get(), PlayerController::State::WIN);
}

const JoinCase kJoinCases[] = {
    {"WaitingForTheFirstRoom", JoinDuring::WaitingForTheFirstRoom, "fighting NONE room 1"},
    {"StartRoomStarting", JoinDuring::StartRoomStarting, "fighting NONE room 1"},
    {"NextRoomStarting", JoinDuring::NextRoomStarting, "fighting NONE room 2"},
    {"Defeat", JoinDuring::Defeat, "waiting DEFEAT room 1"},
};
INSTANTIATE_TEST_SUITE_P(States, JoiningTest, ::testing::ValuesIn(kJoinCases),
                         [](const ::testing::TestParamInfo<JoinCase>& c) {
                           return std::string(c.param.name);
                         });

}  // namespace
}  // namespace tamo::integrationtest
