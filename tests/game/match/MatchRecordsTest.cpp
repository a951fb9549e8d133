// Player records, kill crediting, experience and level-ups, over a host and clients.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/match/MatchTestSupport.h"

namespace tamo::matchtest {
namespace {

using Result = MatchManager::MatchResult;

// Works mostly on client-0's record, with screens on all three devices to show who is told about a
// change. Records are edited on the server, and a device's screen is compared only after stepping.
class MatchRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(session.Join()) << session.Logs();
    hostScreen.Bind(*session.host);
    clientScreen.Bind(client());
    otherScreen.Bind(other());
  }
  MatchDevice& client() { return *session.clients[0]; }
  MatchDevice& other() { return *session.clients[1]; }
  PlayerController& serverCopy() { return *session.ServerCopyOf(client()); }
  MatchManager& match() { return session.Match(); }
  // Looks the record up again on each call, so a test never holds on to a reference while players
  // join or leave. The record has to exist, as the result is dereferenced unchecked.
  MatchManager::PlayerData& record() { return *session.Record("client-0"); }

  MatchSession session{2};
  ScreenProbe hostScreen, clientScreen, otherScreen;
  engine::Runtime::Scope scope{session.host->runtime};
};

// The ids are sorted first because the order in which the players join is not part of the rule.
// Being in the active list exactly once matters, since a double entry would count one player
// twice.
TEST_F(MatchRecords, EveryJoiningPlayerGetsOneActiveRecordWithARevive) {
  std::vector<std::string> ids;
  for (const auto& data : match().players) {
    ids.push_back(data.playerID);
    EXPECT_TRUE(data.hasRevive) << data.playerID;
    EXPECT_FALSE(data.notReady) << data.playerID;
    ASSERT_TRUE(data.player.IsAlive()) << data.playerID;
    EXPECT_EQ(data.player->playerID.Get(), data.playerID);
    EXPECT_EQ(std::count(match().activePlayers.begin(), match().activePlayers.end(), data.player), 1);
  }
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"client-0", "client-1", "host-player"}));
  EXPECT_EQ(match().activePlayers.size(), 3u);

  // Adding a player again refreshes its record instead of adding one.
  match().AddPlayerController(&serverCopy());
  EXPECT_EQ(match().players.size(), 3u);
  EXPECT_EQ(match().activePlayers.size(), 3u);
}

TEST_F(MatchRecords, LookupsGiveAnEmptyRecordForStrangersAndSetReplacesByIdentity) {
  EXPECT_FALSE(match().GetPlayerData("nobody").IsFound());
  EXPECT_FALSE(match().GetPlayerData(static_cast<const PlayerController*>(nullptr)).IsFound());
  EXPECT_EQ(match().GetPlayerData(&serverCopy()).playerID, "client-0");

  // This is a copy, so the new kill count reaches the match only through SetPlayerData, which
  // finds the record by its id. An id that is not known is dropped rather than added.
  MatchManager::PlayerData changed = match().GetPlayerData("client-0");
  changed.killCount = 7;
  match().SetPlayerData(changed);
  EXPECT_EQ(record().killCount, 7);

  MatchManager::PlayerData stranger;
  stranger.playerID = "nobody";
  match().SetPlayerData(stranger);
  EXPECT_EQ(match().players.size(), 3u);
}

// A spawned player object without an id cannot be matched to a record, so it enters neither list,
// and the refusal is logged once.
TEST_F(MatchRecords, APlayerWithoutAnIdentityIsRefused) {
  engine::SceneObject* object = MakePlayer(session.host->runtime);
  session.host->Server().Spawn(object);
  match().AddPlayerController(object->GetComponent<PlayerController>());
  EXPECT_EQ(match().players.size(), 3u);
  EXPECT_EQ(match().activePlayers.size(), 3u);
  EXPECT_EQ(session.host->log.Count("without an identity"), 1u);
}

// Every field is set away from its starting value, so that each one shows whether it was kept or
// reset. Progress is kept, while the revive comes back and the not-ready mark is cleared.
TEST_F(MatchRecords, ARejoiningPlayerKeepsItsWholeRecordAndGetsItsReviveBack) {
  record().killCount = 12;
  record().MatchXP = 120;
  record().MatchLevel = 1;
  record().hasRevive = false;
  record().notReady = true;
  engine::Ref<PlayerController> old = record().player;

  client().manager->StopClient();
  ASSERT_TRUE(session.StepUntil([&] { return !old.IsAlive(); }));
  // Leaving keeps the record; a handle to the gone object stays in it.
  ASSERT_NE(session.Record("client-0"), nullptr);
  EXPECT_FALSE(record().player.IsAlive());

  // A new device under the same id: the record is found by identity, not by connection or object.
  // Its screen is bound before the client starts, so that the first updates are not missed.
  MatchDevice& back = session.AddDevice("client-0");
  ScreenProbe backScreen;
  backScreen.Bind(back);
  ASSERT_TRUE(back.manager->StartClient());
  ASSERT_TRUE(session.StepUntil([&] { return record().player.IsAlive(); })) << session.Logs();
  session.Step(10);
  // Its device shows the progress it comes back to.
  EXPECT_EQ(backScreen.kills, std::vector<int>{12});
  // The bar reads lower bound, experience, upper bound, level. At level 1 it runs from 100 to 200,
  // with 120 earned.
  EXPECT_EQ(backScreen.LastXp(), "100/120/200/1");

  EXPECT_EQ(match().players.size(), 3u);
  EXPECT_EQ(record().MatchLevel, 1);
  EXPECT_TRUE(record().hasRevive);
  EXPECT_FALSE(record().notReady);
  // The whole record comes back: a player object's start resets no kills.
  EXPECT_EQ(record().killCount, 12);
  EXPECT_FLOAT_EQ(record().MatchXP, 120);
  EXPECT_EQ(std::count(match().activePlayers.begin(), match().activePlayers.end(), old), 0);
  EXPECT_EQ(std::count(match().activePlayers.begin(), match().activePlayers.end(), record().player), 1);
  EXPECT_EQ(match().activePlayers.size(), 3u);
}

// Unlike a player who rejoins, the first object has not left when the second one is added. The
// record moves to the new object, and the old one has to leave the active list, or client-0 would
// be counted twice.
TEST_F(MatchRecords, AnotherObjectUnderAKnownIdentityTakesOverTheRecordWithItsProgress) {
  record().killCount = 12;
  record().MatchXP = 120;
  record().MatchLevel = 1;
  record().hasRevive = false;
  record().notReady = true;
  record().loadingScene = true;
  engine::Ref<PlayerController> old = record().player;
  engine::SceneObject* object = MakePlayer(session.host->runtime);
  session.host->Server().Spawn(object);
  auto* second = object->GetComponent<PlayerController>();
  second->playerID = std::string("client-0");
  match().AddPlayerController(second);

  EXPECT_EQ(record().player, engine::Ref<PlayerController>(second));
  EXPECT_EQ(record().killCount, 12);
  EXPECT_FLOAT_EQ(record().MatchXP, 120);
  EXPECT_EQ(record().MatchLevel, 1);
  EXPECT_TRUE(record().loadingScene);
  EXPECT_TRUE(record().hasRevive);
  EXPECT_FALSE(record().notReady);
  EXPECT_EQ(std::count(match().activePlayers.begin(), match().activePlayers.end(), old), 0);
  EXPECT_EQ(match().activePlayers.size(), 3u);
  EXPECT_EQ(match().players.size(), 3u);
}

// Experience is 10 × total kills × bonus, worked out anew on each call. With 3 kills and 30
// experience, one more kill at bonus 2 gives 4 × 10 × 2 = 80, where adding only the new kill would
// give 50. A value of 0 resets the total.
TEST_F(MatchRecords, KillsRecomputeExperienceFromTheTotalAndReachOnlyTheKillersHud) {
  struct Step {
    const char* what;
    std::string id;
    int value;
    float xpBoni;
    int expectedKills;
    float expectedXp;
  };
  const std::vector<Step> steps = {
      {"first kill", "client-0", 1, 1, 1, 10},
      {"two more", "client-0", 2, 1, 3, 30},
      {"a bonus applies to every earlier kill", "client-0", 1, 2, 4, 80},
      {"a stranger is credited nothing", "nobody", 1, 2, 4, 80},
      {"a reset clears kills and experience", "client-0", 0, 2, 0, 0},
  };
  record().MatchLevel = 3;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    serverCopy().XpBoni = step.xpBoni;
    match().UpdateKills(step.id, step.value, step.value ? 100.f : 0.f);
    EXPECT_EQ(record().killCount, step.expectedKills);
    EXPECT_FLOAT_EQ(record().MatchXP, step.expectedXp);
    EXPECT_EQ(record().MatchLevel, 3);  // kills never lower the level
  }
  session.Step(5);
  // Four entries for five steps: the kill credited to a stranger sends nothing to any screen.
  EXPECT_EQ(clientScreen.kills, (std::vector<int>{1, 3, 4, 0}));
  EXPECT_TRUE(otherScreen.kills.empty());
  EXPECT_TRUE(hostScreen.kills.empty());
  // Level 3 of 10: the bar runs from 300 to 400.
  EXPECT_EQ(clientScreen.LastXp(), "300/0/400/3");
  EXPECT_EQ(clientScreen.xp.size(), 4u);
}

// The session is stepped before the victory so that the first credit has arrived and the number of
// entries shown is final. Afterwards neither a kill nor a reset may change the record or reach the
// screen.
TEST_F(MatchRecords, NoKillsAreCreditedOnceTheMatchIsWon) {
  match().UpdateKills("client-0", 2, 100);
  session.Step(5);
  match().matchResult = Result::VICTORY;
  size_t killsShown = clientScreen.kills.size();
  match().UpdateKills("client-0", 1, 100);
  match().UpdateKills("client-0", 0, 0);
  session.Step(5);
  EXPECT_EQ(record().killCount, 2);
  EXPECT_FLOAT_EQ(record().MatchXP, 20);
  EXPECT_EQ(clientScreen.kills.size(), killsShown);
}

// There is no next threshold at the maximum level, so the screen gets the maximum-level call and
// no bar values at all.
TEST_F(MatchRecords, AtTheMaximumLevelAKillShowsTheMaximumInsteadOfTheBar) {
  record().MatchLevel = match().MaxLevel;
  match().UpdateKills("client-0", 1, 100);
  session.Step(5);
  EXPECT_EQ(clientScreen.maxLevelCalls, 1);
  EXPECT_TRUE(clientScreen.xp.empty());
}

// Above 1 the bonus heals that percentage of the victim's health: 2 with 100 gives 50 + 2, and 4
// with 250 gives 50 + 10. A bonus of exactly 1 heals nothing, and neither does a victim with no
// health.
TEST_F(MatchRecords, LifeStealHealsTheKillerByTheVictimsHealthOnlyAboveOne) {
  struct Case {
    float vampBoni;
    float hp;
    float expectedHealth;
  };
  const std::vector<Case> cases = {{0, 100, 50}, {1, 100, 50}, {2, 100, 52}, {4, 250, 60}, {4, 0, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE("VampBoni " + std::to_string(c.vampBoni) + ", HP " + std::to_string(c.hp));
    serverCopy()._Health = 50.f;
    serverCopy().VampBoni = c.vampBoni;
    match().UpdateKills("client-0", c.hp > 0 ? 1 : 0, c.hp);
    EXPECT_FLOAT_EQ(serverCopy()._Health.Get(), c.expectedHealth);
  }
  session.Step(10);
  EXPECT_FLOAT_EQ(client().LocalPlayer()->_Health.Get(), 50);
}

// The next level needs (level + 1) × 100 experience, and reaching it exactly is enough: 300 takes
// level 2 to 3. The bar shows the level from before the grant, and one call grants one level at
// most, so 550 at level 0 gives only level 1.
TEST_F(MatchRecords, ALevelUpNeedsTheNextThresholdAndGrantsOneLevelPerCheck) {
  struct Case {
    const char* what;
    int level;
    float xp;
    int expectedLevel;
    bool expectedNotReady;
    std::string expectedBar;
  };
  const std::vector<Case> cases = {
      {"level 2 with 300 reaches 3", 2, 300, 3, true, "200/300/300/2"},
      {"below the threshold stays", 2, 299, 2, false, "200/299/300/2"},
      {"several levels earned, one granted", 0, 550, 1, true, "0/550/100/0"},
      {"the next check grants the next one", 1, 550, 2, true, "100/550/200/1"},
      {"a negative level counts from 0", -1, 100, 0, true, "0/100/100/0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    record().MatchLevel = c.level;
    record().MatchXP = c.xp;
    // Starts from the opposite of the expected mark, so the check has to write it in both
    // directions: set when a choice is opened, cleared when no level is due.
    record().notReady = !c.expectedNotReady;
    match().checkLevelUps("client-0");
    EXPECT_EQ(record().MatchLevel, c.expectedLevel);
    EXPECT_EQ(record().notReady, c.expectedNotReady);
    session.Step(3);
    EXPECT_EQ(clientScreen.LastXp(), c.expectedBar);
  }
  // Each granted level opened the skill choice on the player's own device.
  EXPECT_EQ(std::count(clientScreen.windows.begin(), clientScreen.windows.end(), "SkillSelectionWindow"), 4);
}

TEST_F(MatchRecords, AtTheMaximumLevelOrAfterVictoryTheCheckOnlyMarksThePlayerReady) {
  record().MatchLevel = match().MaxLevel;
  record().MatchXP = 5000;
  record().notReady = true;
  match().checkLevelUps("client-0");
  EXPECT_EQ(record().MatchLevel, match().MaxLevel);
  EXPECT_FALSE(record().notReady);
  session.Step(3);
  EXPECT_EQ(clientScreen.maxLevelCalls, 1);

  // The 5000 experience is still in place, so level 1 would be due here. Only the victory prevents
  // it, and the player is marked ready so that nobody waits for a choice that is not offered.
  record().MatchLevel = 0;
  record().notReady = true;
  match().matchResult = Result::VICTORY;
  match().checkLevelUps("client-0");
  EXPECT_EQ(record().MatchLevel, 0);
  EXPECT_FALSE(record().notReady);
  match().checkLevelUps("nobody");  // no record: nothing to mark
  session.Step(3);
  EXPECT_TRUE(std::find(clientScreen.windows.begin(), clientScreen.windows.end(), "SkillSelectionWindow") ==
              clientScreen.windows.end());
}

// While the player is there its bonus counts: 2 × 10 × 3 = 60. Once its object is gone there is no
// bonus to read, so the total of 12 kills gives 12 × 10 = 120. The record goes on collecting, as
// the player may come back.
TEST_F(MatchRecords, ARecordWhosePlayerIsGoneIsCreditedWithoutBonusesAndGetsNoLevel) {
  serverCopy().XpBoni = 3;
  match().UpdateKills("client-0", 2, 100);
  EXPECT_FLOAT_EQ(record().MatchXP, 60);
  engine::Ref<PlayerController> old = record().player;
  client().manager->StopClient();
  ASSERT_TRUE(session.StepUntil([&] { return !old.IsAlive(); }));

  match().UpdateKills("client-0", 10, 100);
  EXPECT_EQ(record().killCount, 12);
  EXPECT_FLOAT_EQ(record().MatchXP, 120);  // plain experience while away

  record().notReady = false;
  match().checkLevelUps("client-0");
  // The 120 experience would be enough for level 1, but with no player to choose a skill the level
  // is not granted and no mark is set.
  EXPECT_EQ(record().MatchLevel, 0);
  EXPECT_FALSE(record().notReady);

  // Ready-state operations skip it, so nobody waits for a player who cannot answer.
  match().SetPlayerNotReadyState(old.Get(), true);
  match().SetPlayerNotReadyToAll(true);
  EXPECT_FALSE(record().notReady);
  // Marks the absent player by hand and clears the others, which the call for everyone has just
  // marked. The answer is still that no one is awaited, so the query itself skips records without
  // a live player.
  record().notReady = true;
  for (auto& data : match().players)
    if (data.playerID != "client-0") data.notReady = false;
  EXPECT_FALSE(match().AreClientsNotReady());
}

// Leaving and joining twice in a row changes the list once each. Removing the controller takes the
// player off the active list and raises one event, but keeps its record for a return.
TEST_F(MatchRecords, ControllersJoinAndLeaveTheActivePlayersOnce) {
  PlayerController* player = &serverCopy();
  match().SetControllerActive(player, false);
  match().SetControllerActive(player, false);
  EXPECT_EQ(match().activePlayers.size(), 2u);
  match().SetControllerActive(player, true);
  match().SetControllerActive(player, true);
  EXPECT_EQ(match().activePlayers.size(), 3u);

  EventRecorder events(session.host->runtime, {"RemovePlayer"});
  match().RemovePlayerController(player);
  EXPECT_EQ(match().activePlayers.size(), 2u);
  EXPECT_NE(session.Record("client-0"), nullptr);
  session.Step(3);
  EXPECT_EQ(events.got, (std::vector<std::string>{"RemovePlayer:" + std::to_string(player->NetId())}));
}

TEST(MatchRecordsJoin, JoiningRaisesAddPlayerOnTheServerAndMatchStartEverywhere) {
  MatchSession session(1);
  // The recorders are in place before anyone joins, because the events they count are raised
  // during the join.
  EventRecorder hostEvents(session.host->runtime, {"AddPlayer", "MatchStart"});
  EventRecorder clientEvents(session.clients[0]->runtime, {"AddPlayer", "MatchStart"});
  ASSERT_TRUE(session.Join()) << session.Logs();
  session.Step(5);

  std::vector<std::string> added;
  for (const auto& data : session.Match().players)
    added.push_back("AddPlayer:" + std::to_string(data.player->NetId()));
  for (const auto& text : added) EXPECT_EQ(hostEvents.Count(text), 1u) << text;
  // Once queued on the server, once through the broadcast to the host's own client.
  EXPECT_EQ(hostEvents.Count("MatchStart:-"), 4u);
  // The client may still be connecting when the host's own start is broadcast, so only a minimum
  // is certain here.
  EXPECT_GE(clientEvents.Count("MatchStart:-"), 1u);
  EXPECT_EQ(
      clientEvents.Count("AddPlayer:" + std::to_string(session.ServerCopyOf(*session.clients[0])->NetId())),
      0u);
}

TEST(MatchRecordsRooms, LevelChecksForAllPlayersFollowTheRoom) {
  SceneSetup setup;
  setup.withRoomManager = true;
  MatchSession session(1, setup);
  ASSERT_TRUE(session.Join()) << session.Logs();
  engine::Runtime::Scope scope(session.host->runtime);
  ScreenProbe clientScreen;
  clientScreen.Bind(*session.clients[0]);
  MatchManager& match = session.Match();
  RoomManager& rooms = *session.host->Rooms();

  // The start room: every player picks a first skill and is waited for.
  rooms.currentRoomIndex = 1;
  match.CheckLevelUpForAllPlayers();
  EXPECT_TRUE(session.Record("host-player")->notReady);
  EXPECT_TRUE(session.Record("client-0")->notReady);
  EXPECT_EQ(session.Record("client-0")->MatchLevel, 0);
  session.Step(5);
  // Each player's choice opens on its own device alone.
  EXPECT_EQ(clientScreen.windows, (std::vector<std::string>{"SkillSelectionWindow"}));

  // Later rooms: the ordinary check for each active player.
  rooms.currentRoomIndex = 3;
  // Client-0 reaches the threshold of 100 exactly and the host falls short of it. Both are still
  // marked from the start room, so the host's cleared mark shows that the ordinary check ran for
  // it as well.
  session.Record("client-0")->MatchXP = 100;
  session.Record("host-player")->MatchXP = 50;
  match.CheckLevelUpForAllPlayers();
  EXPECT_EQ(session.Record("client-0")->MatchLevel, 1);
  EXPECT_TRUE(session.Record("client-0")->notReady);
  EXPECT_EQ(session.Record("host-player")->MatchLevel, 0);
  EXPECT_FALSE(session.Record("host-player")->notReady);

  // Any other index: nothing.
  rooms.currentRoomIndex = 0;
  // Enough for the next level under the ordinary check, so an unchanged level 1 proves that no
  // check ran.
  session.Record("client-0")->MatchXP = 1000;
  match.CheckLevelUpForAllPlayers();
  EXPECT_EQ(session.Record("client-0")->MatchLevel, 1);
}

// The 1000 experience would earn a level if a check ran. Without a room index to go by, the call
// neither grants one nor marks anyone.
TEST(MatchRecordsRooms, WithoutARoomManagerNoLevelCheckRunsForAll) {
  MatchSession session(0);
  ASSERT_TRUE(session.Join()) << session.Logs();
  engine::Runtime::Scope scope(session.host->runtime);
  session.Record("host-player")->MatchXP = 1000;
  session.Match().CheckLevelUpForAllPlayers();
  EXPECT_EQ(session.Record("host-player")->MatchLevel, 0);
  EXPECT_FALSE(session.Record("host-player")->notReady);
}

}  // namespace
}  // namespace tamo::matchtest
