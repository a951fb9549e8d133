// The revive, the enemy list, the end of a room or match, ready states, teleports,
// difficulty and the event broadcasts.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/net/NetworkGuards.h"
#include "tests/game/match/MatchTestSupport.h"

namespace tamo::matchtest {
namespace {

using Result = MatchManager::MatchResult;

// Names the rooms "Room1" up to the count, replacing whatever list the setup starts with, so the
// count alone fixes which index is the last room. With the default of 4, index 4 is the final
// room, and clearing it is a victory rather than a room victory.
SceneSetup WithRooms(int count = 4) {
  SceneSetup setup;
  setup.withRoomManager = true;
  setup.rooms.clear();
  for (int i = 1; i <= count; ++i) setup.rooms.push_back("Room" + std::to_string(i));
  return setup;
}

// A host and two clients joined in one match. Each test changes the server's state directly, calls
// the operation it is about, and steps the session only when something has to travel to the
// clients or a queued event has to arrive.
class MatchEnd : public ::testing::Test {
 protected:
  explicit MatchEnd(SceneSetup setup = {}) : session(2, std::move(setup)) {}
  void SetUp() override {
    ASSERT_TRUE(session.Join()) << session.Logs();
    // Index 0 is the host's screen, and client n is at n + 1. That is why the tests look for
    // client-0's popup in screens[1].
    for (int i = 0; i < 3; ++i) screens[i].Bind(i == 0 ? *session.host : *session.clients[i - 1]);
  }
  MatchManager& match() { return session.Match(); }
  // The server's own object for a client, not the one on the client's device. Health and revive
  // decisions are made on the server, so tests write to this copy.
  PlayerController& serverCopy(int client) { return *session.ServerCopyOf(*session.clients[client]); }
  PlayerController& hostPlayer() { return *session.host->LocalPlayer(); }
  // Writes the health straight into the server's objects, so each test decides for itself when the
  // end of the match is checked. It dereferences the player of every record, so it has to run
  // before any player leaves.
  void KillAll() {
    for (auto& data : match().players) data.player->_Health = 0.f;
  }
  void UseUpRevives() {
    for (auto& data : match().players) data.hasRevive = false;
  }

  // The session is declared first because the scope's initializer reads the host's runtime from
  // it. Members are destroyed in reverse order, so the scope and the screens end while the session
  // still exists.
  MatchSession session;
  ScreenProbe screens[3];
  engine::Runtime::Scope scope{session.host->runtime};
};

// The enemy keeps the room from counting as cleared, which would end the match before anyone's
// health mattered. The host and client-1 have spent their revives, so client-0's is the only one
// left to offer.
TEST_F(MatchEnd, TheFirstDeathOffersTheReviveToThatPlayerOnlyAndTheSecondChecksTheEnd) {
  session.host->SpawnEnemy();
  match().AddEnemy(session.host->runtime.FindObjectOfType<TestEnemy>());
  KillAll();
  session.Record("host-player")->hasRevive = false;
  session.Record("client-1")->hasRevive = false;

  match().CheckRevive("client-0");
  // Offering the revive uses it up at once, before the player answers. Everyone is down by now and
  // no revive is left, yet the result stays NONE: the call that makes an offer does not check for
  // the end.
  EXPECT_FALSE(session.Record("client-0")->hasRevive);
  EXPECT_EQ(match().matchResult.Get(), Result::NONE);
  session.Step(5);
  EXPECT_EQ(screens[1].popups, (std::vector<std::string>{"RevivePopup"}));
  EXPECT_TRUE(screens[0].popups.empty());
  EXPECT_TRUE(screens[2].popups.empty());

  // Declined: no second offer, and with everyone down the match is lost.
  serverCopy(0).DeclineRevive();
  // With the revive spent, the same call now goes on to the end check. An enemy is left and all
  // three players are down, so the result is DEFEAT, and after the steps client-0's own match
  // shows it too.
  match().CheckRevive("client-0");
  session.Step(5);
  EXPECT_EQ(screens[1].popups.size(), 1u);
  EXPECT_EQ(match().matchResult.Get(), Result::DEFEAT);
  EXPECT_EQ(session.clients[0]->Match()->matchResult.Get(), Result::DEFEAT);
}

// One state of the match and the result the check must give for it. The preset is the result
// already in place before the check, which shows that only NONE can still be changed.
struct EndCase {
  const char* name;
  int enemies;
  std::vector<bool> dead;       // host, client-0, client-1
  std::vector<bool> hasRevive;  // the same order
  int roomIndex;                // 0: no room manager
  Result preset;
  Result expected;
};

class MatchEndConditions : public ::testing::TestWithParam<EndCase> {};

TEST_P(MatchEndConditions, DecideTheResult) {
  const EndCase& c = GetParam();
  MatchSession session(2, c.roomIndex ? WithRooms(4) : SceneSetup{});
  ASSERT_TRUE(session.Join()) << session.Logs();
  engine::Runtime::Scope scope(session.host->runtime);
  MatchManager& match = session.Match();
  // The index is set by hand instead of playing through the rooms. Only its relation to the four
  // rooms counts: 4 is the last one, while 2 and 3 are earlier ones.
  if (c.roomIndex) session.host->Rooms()->currentRoomIndex = c.roomIndex;
  const char* ids[] = {"host-player", "client-0", "client-1"};
  for (int i = 0; i < 3; ++i) {
    MatchManager::PlayerData* data = session.Record(ids[i]);
    data->hasRevive = c.hasRevive[i];
    if (c.dead[i]) data->player->_Health = 0.f;
  }
  for (int i = 0; i < c.enemies; ++i) match.AddEnemy(session.host->SpawnEnemy());
  match.matchResult = c.preset;

  match.CheckMatchEndConditions();
  EXPECT_EQ(match.matchResult.Get(), c.expected);
  session.Step(5);
  // The result is decided on the server alone, so this also proves that it reaches a client,
  // including the cases in which nothing changes.
  EXPECT_EQ(session.clients[1]->Match()->matchResult.Get(), c.expected);
}

const std::vector<bool> kAll{true, true, true};
const std::vector<bool> kNone{false, false, false};

// The cases fix an order of precedence. A result already set stays. Then an empty enemy list
// clears the room, even with everyone dead: VICTORY in the last room or without rooms, ROOMVICTORY
// otherwise. Only with enemies left do the players count, and the match goes on while one of them
// stands or still has a revive.
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchEndConditions,
    ::testing::Values(
        EndCase{"EnemyLeftAndAPlayerStanding", 1, {true, false, true}, kNone, 0, Result::NONE, Result::NONE},
        EndCase{"DownButARevivePendingHoldsOn", 1, kAll, {false, true, false}, 0, Result::NONE, Result::NONE},
        EndCase{"StandingWithReviveHoldsOn",
                1,
                {true, false, true},
                {false, true, false},
                0,
                Result::NONE,
                Result::NONE},
        EndCase{"EveryoneDownWithoutReviveLoses", 2, kAll, kNone, 3, Result::NONE, Result::DEFEAT},
        EndCase{"LastEnemyOfTheLastRoomWins", 0, kNone, kAll, 4, Result::NONE, Result::VICTORY},
        EndCase{"LastEnemyOfAnEarlierRoomClearsIt", 0, kNone, kAll, 2, Result::NONE, Result::ROOMVICTORY},
        EndCase{"AClearedRoomBeatsDeadPlayers", 0, kAll, kNone, 3, Result::NONE, Result::ROOMVICTORY},
        EndCase{"WithoutRoomsAClearedRoomIsTheLast", 0, kNone, kAll, 0, Result::NONE, Result::VICTORY},
        EndCase{"AResultOnceSetStays", 0, kNone, kAll, 2, Result::DEFEAT, Result::DEFEAT}),
    [](const ::testing::TestParamInfo<EndCase>& param) { return std::string(param.param.name); });

// The three records still hold living players with their revives, but the check goes by the active
// players. With that list empty nobody can hold off the defeat.
TEST_F(MatchEnd, WithNoActivePlayerLeftAndEnemiesAroundTheMatchIsLost) {
  match().AddEnemy(session.host->SpawnEnemy());
  match().activePlayers.clear();
  match().CheckMatchEndConditions();
  EXPECT_EQ(match().matchResult.Get(), Result::DEFEAT);
}

// Everyone is killed before client-0 disconnects, because its record has no live player
// afterwards. Client-0 alone keeps a revive, so a check that still counted it would wrongly leave
// the match open.
TEST_F(MatchEnd, APlayerWhoLeftHoldsOffNothingAndKeepsItsRecord) {
  EventRecorder events(session.host->runtime, {"RemovePlayer"});
  match().AddEnemy(session.host->SpawnEnemy());
  KillAll();
  UseUpRevives();
  session.Record("client-0")->hasRevive = true;
  engine::Ref<PlayerController> gone = session.Record("client-0")->player;
  // Read while the object still exists, since the RemovePlayer event is matched by this id after
  // the object has gone.
  const std::uint32_t netId = gone->NetId();
  session.clients[0]->manager->StopClient();
  ASSERT_TRUE(session.StepUntil([&] { return !gone.IsAlive(); }));
  session.Step(3);
  EXPECT_EQ(std::count(match().activePlayers.begin(), match().activePlayers.end(), gone), 0);
  EXPECT_EQ(match().activePlayers.size(), 2u);
  ASSERT_NE(session.Record("client-0"), nullptr);
  EXPECT_EQ(events.Count("RemovePlayer:" + std::to_string(netId)), 1u);

  // Its revive is no comeback: the two left are down, so the match is lost.
  match().CheckMatchEndConditions();
  EXPECT_EQ(match().matchResult.Get(), Result::DEFEAT);
}

// The list and the events follow different rules. Adding or killing the same enemy twice changes
// the list once but raises the event each time, and a null enemy gives neither an entry nor an
// event. That makes 2 + 1 added and 2 + 1 removed, six in all.
TEST_F(MatchEnd, EnemiesAreListedOnceAndTheLastDeathClearsTheRoom) {
  EventRecorder events(session.host->runtime, {"AddEnemy", "RemoveEnemy"});
  TestEnemy* first = session.host->SpawnEnemy();
  TestEnemy* second = session.host->SpawnEnemy();
  match().AddEnemy(first);
  match().AddEnemy(first);
  match().AddEnemy(second);
  match().AddEnemy(nullptr);
  EXPECT_EQ(match().enemies.size(), 2u);

  match().EnemyDied(first);
  match().EnemyDied(first);
  // The repeated death of the first enemy must not be taken for the second one's: one enemy is
  // still listed, so nothing is decided yet.
  EXPECT_EQ(match().matchResult.Get(), Result::NONE);
  match().EnemyDied(second);
  EXPECT_EQ(match().matchResult.Get(), Result::VICTORY);
  session.Step(3);
  const std::string a = std::to_string(first->NetId()), b = std::to_string(second->NetId());
  EXPECT_EQ(events.Count("AddEnemy:" + a), 2u);
  EXPECT_EQ(events.Count("AddEnemy:" + b), 1u);
  EXPECT_EQ(events.Count("RemoveEnemy:" + a), 2u);
  EXPECT_EQ(events.Count("RemoveEnemy:" + b), 1u);
  EXPECT_EQ(events.got.size(), 6u);
}

TEST_F(MatchEnd, AnEnemyDestroyedWithoutDyingDoesNotHoldTheRoomOpen) {
  TestEnemy* vanished = session.host->SpawnEnemy();
  TestEnemy* last = session.host->SpawnEnemy();
  match().AddEnemy(vanished);
  match().AddEnemy(last);
  // Destroyed without EnemyDied, so nothing takes it off the list by name. After the steps its
  // entry refers to a gone object, and the next death has to drop that entry too, or the room
  // could never be cleared.
  session.host->runtime.Destroy(&vanished->Owner());
  session.Step(2);
  match().EnemyDied(last);
  EXPECT_EQ(match().matchResult.Get(), Result::VICTORY);
  EXPECT_TRUE(match().enemies.empty());
}

TEST_F(MatchEnd, ARandomEnemyTransformComesFromTheLiveEnemies) {
  EXPECT_EQ(match().GetRandomEnemyTransform(), nullptr);
  std::set<engine::Transform*> live, drawn;
  for (int i = 0; i < 3; ++i) {
    TestEnemy* enemy = session.host->SpawnEnemy({static_cast<float>(i), 0, 0});
    match().AddEnemy(enemy);
    live.insert(&enemy->GetTransform());
  }
  // Comparing whole sets checks both directions: nothing but live enemies is drawn, and each of
  // the three turns up. If the draw is even, the chance of missing one in 60 draws is about 3 ×
  // (2/3)^60, below one in a billion.
  for (int i = 0; i < 60; ++i) drawn.insert(match().GetRandomEnemyTransform());
  EXPECT_EQ(drawn, live);
}

struct TriggerCase {
  const char* name;
  bool started;
  Result preset;
  Result expected;
};

class MatchEndTrigger : public ::testing::TestWithParam<TriggerCase> {};

// The trigger acts only when the fight has started and no result is set. It then gives
// ROOMVICTORY, never overwriting an earlier DEFEAT.
TEST_P(MatchEndTrigger, EndsTheStartRoomOnlyDuringItsFight) {
  const TriggerCase& c = GetParam();
  MatchSession session(0, WithRooms(3));
  ASSERT_TRUE(session.Join()) << session.Logs();
  engine::Runtime::Scope scope(session.host->runtime);
  MatchManager& match = session.Match();
  match.matchStarted = c.started;
  match.matchResult = c.preset;
  match.MatchEndTrigger();
  EXPECT_EQ(match.matchResult.Get(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatchEndTrigger,
    ::testing::Values(TriggerCase{"BeforeTheFight", false, Result::NONE, Result::NONE},
                      TriggerCase{"DuringTheFight", true, Result::NONE, Result::ROOMVICTORY},
                      TriggerCase{"AfterAResult", true, Result::DEFEAT, Result::DEFEAT}),
    [](const ::testing::TestParamInfo<TriggerCase>& param) { return std::string(param.param.name); });

// The marks are checked before the first step, while no player can have reported its arrival yet.
// Afterwards the positions are read from each device's own player, not from the server's copies.
TEST_F(MatchEnd, TeleportingMarksEveryoneNotReadyUntilEachHasArrivedAtAStart) {
  match().TeleportToNextRoom();
  EXPECT_TRUE(match().AreClientsNotReady());
  for (const auto& data : match().players) EXPECT_TRUE(data.notReady) << data.playerID;

  ASSERT_TRUE(session.StepUntil([&] { return !match().AreClientsNotReady(); }, 120)) << session.Logs();
  std::set<float> xs;
  std::vector<engine::Vector3> starts;
  for (engine::Transform* start : session.host->manager->startPositions())
    starts.push_back(start->Position());
  // Compares with a small tolerance, because a position that has been through movement and the
  // network need not be equal to the last bit.
  auto atAStart = [&](engine::Vector3 p) {
    for (const auto& s : starts)
      if ((p - s).Magnitude() < 1e-3f) return true;
    return false;
  };
  EXPECT_TRUE(atAStart(session.host->LocalPlayer()->GetTransform().Position()));
  xs.insert(session.host->LocalPlayer()->GetTransform().Position().x);
  for (auto& client : session.clients) {
    engine::Vector3 p = client->LocalPlayer()->GetTransform().Position();
    EXPECT_TRUE(atAStart(p)) << p.x << "," << p.z;
    xs.insert(p.x);
  }
  EXPECT_EQ(xs.size(), 2u);  // two start positions taken in turn by three players
}

// The first call shows that walking marks nobody. The second starts from marks set by hand and
// shows that the walk does not clear them either; they fall only as the players report. Walking
// gets a limit of 1200, against 120 for teleporting, as it takes far longer.
TEST_F(MatchEnd, WalkingPlayersToTheNextStartLeavesTheReadyStatesToTheirReports) {
  match().MoveClientsToNextRoom();
  EXPECT_FALSE(match().AreClientsNotReady());  // no marking of its own

  match().SetPlayerNotReadyToAll(true);
  match().MoveClientsToNextRoom();
  EXPECT_TRUE(match().AreClientsNotReady());
  // Each player reports ready once its walk has ended.
  EXPECT_TRUE(session.StepUntil([&] { return !match().AreClientsNotReady(); }, 1200)) << session.Logs();
}

// A player that cannot be placed would never report an arrival, so marking it would block the
// match for good. Each of the three players logs its own message instead.
TEST_F(MatchEnd, WithoutAStartPositionNobodyIsWaitedFor) {
  session.host->manager->ClearStartPositions();
  match().TeleportToNextRoom();
  EXPECT_FALSE(match().AreClientsNotReady());
  EXPECT_EQ(session.host->log.Count("No start position"), 3u);
}

TEST_F(MatchEnd, ReadyStatesFollowThePlayersReports) {
  match().SetPlayerNotReadyToAll(true);
  EXPECT_TRUE(match().AreClientsNotReady());
  // Client-1 reports only through this call on the server's copy, while client-0 also reports from
  // its own device. The state stays not ready here because the host has not reported yet.
  serverCopy(0).CmdResetReadyState();
  serverCopy(1).CmdResetReadyState();
  EXPECT_TRUE(match().AreClientsNotReady());
  session.clients[0]->LocalPlayer()->CmdResetReadyState();  // from the client itself
  hostPlayer().CmdResetReadyState();
  session.Step(5);
  EXPECT_FALSE(match().AreClientsNotReady());
  // A null player is ignored and must not mark anyone.
  match().SetPlayerNotReadyState(nullptr, true);
  EXPECT_FALSE(match().AreClientsNotReady());
}

TEST_F(MatchEnd, OnAClientTheServersOperationsWarnAndAnswerEmpty) {
  MatchDevice& client = *session.clients[0];
  // Makes the client's runtime the current one inside the host scope held by the fixture, and
  // hands it back when the test ends. The log is then cleared so that messages from joining are
  // not counted.
  engine::Runtime::Scope clientScope(client.runtime);
  MatchManager& mirror = *client.Match();
  client.log.Clear();
  EXPECT_FALSE(mirror.GetPlayerData("client-0").IsFound());
  EXPECT_FALSE(mirror.AreClientsNotReady());
  mirror.AddEnemy(nullptr);
  mirror.CheckMatchEndConditions();
  mirror.UpdateKills("client-0", 5, 100);  // silently nothing
  EXPECT_EQ(mirror.matchResult.Get(), Result::NONE);
  EXPECT_TRUE(mirror.players.empty());
  EXPECT_EQ(client.log.Count(engine::ServerOnlyText("PlayerData MatchManager::GetPlayerData(string)")), 1u);
  EXPECT_EQ(client.log.Count(engine::ServerOnlyText("bool MatchManager::AreClientsNotReady()")), 1u);
  EXPECT_EQ(client.log.Count(engine::ServerOnlyText("void MatchManager::CheckMatchEndConditions()")), 1u);
  // The four warnings are GetPlayerData, AreClientsNotReady, AddEnemy and CheckMatchEndConditions.
  // UpdateKills adds none, and the player records stay empty because they live on the server only.
  EXPECT_EQ(client.log.Count(engine::LogType::Warning), 4u);
}

// Comparing the whole lists shows that each event arrives exactly once and in the order sent. An
// event without a text is recorded with "-" in its place.
TEST_F(MatchEnd, BroadcastEventsReachEveryDeviceTheHostsOwnClientIncluded) {
  EventRecorder hostEvents(session.host->runtime, {"move_camera_to_new_scene", "Register Start Positions"});
  EventRecorder clientEvents(session.clients[1]->runtime,
                             {"move_camera_to_new_scene", "Register Start Positions"});
  match().RpcGameEvent("move_camera_to_new_scene");
  match().RpcGameEventText("Register Start Positions", "Room2");
  session.Step(5);
  const std::vector<std::string> expected{"move_camera_to_new_scene:-", "Register Start Positions:Room2"};
  EXPECT_EQ(hostEvents.got, expected);
  EXPECT_EQ(clientEvents.got, expected);
}

struct DifficultyCase {
  const char* name;
  int roomIndex;  // 0: no room manager
  bool boss;
  bool progressive;
  float hp;
  float damage;
};

class MatchDifficulty : public ::testing::TestWithParam<DifficultyCase> {};

// From the third room on, each factor is its modifier raised to the room index minus 2. Room 5
// gives 1.5^3 = 3.375 for health and 2^3 = 8 for damage. The two modifiers differ so that a mix-up
// between them would show.
TEST_P(MatchDifficulty, GrowsFromTheThirdRoomForOrdinaryEnemies) {
  const DifficultyCase& c = GetParam();
  MatchSession session(0, c.roomIndex ? WithRooms(6) : SceneSetup{});
  ASSERT_TRUE(session.Join()) << session.Logs();
  engine::Runtime::Scope scope(session.host->runtime);
  MatchManager& match = session.Match();
  match.HpDifficultyModifierPerRoom = 1.5f;
  match.DamageDifficultyModifierPerRoom = 2.f;
  match.AllowProgressiveDifficulty = c.progressive;
  if (c.roomIndex) session.host->Rooms()->currentRoomIndex = c.roomIndex;
  EXPECT_FLOAT_EQ(match.EnemyHpFactor(c.boss), c.hp);
  EXPECT_FLOAT_EQ(match.EnemyDamageFactor(c.boss), c.damage);
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchDifficulty,
                         ::testing::Values(DifficultyCase{"StartRoom", 1, false, true, 1, 1},
                                           DifficultyCase{"Room2", 2, false, true, 1, 1},
                                           DifficultyCase{"Room3", 3, false, true, 1.5f, 2},
                                           DifficultyCase{"Room5", 5, false, true, 3.375f, 8},
                                           DifficultyCase{"BossInRoom5", 5, true, true, 1, 1},
                                           DifficultyCase{"SwitchedOff", 5, false, false, 1, 1},
                                           DifficultyCase{"NoRoomManager", 0, false, true, 1, 1}),
                         [](const ::testing::TestParamInfo<DifficultyCase>& param) {
                           // GoogleTest needs these names to be unique within the suite and made
                           // of letters, digits and underscores, so the case names have no spaces.
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace tamo::matchtest
