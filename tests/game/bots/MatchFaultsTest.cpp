// Faults a match must ride out: a player whose device never reports ready, a room's end that
// comes twice, a player leaving while the others move on. Each ends in a logged, consistent
// state.
#include <gtest/gtest.h>

#include "game/bots/BotPlayer.h"
#include "tests/game/integration/IntegrationTestSupport.h"

namespace tamo::integrationtest {
namespace {

using Result = MatchManager::MatchResult;

bool FightOn(GameSession& session) {
  return session.host->Match()->matchStarted.Get() && session.FightOnEverywhere();
}

// Every open skill choice closes as if each player had left it unpicked.
void CloseChoices(GameSession& session) {
  session.host->Do([&] {
    for (const MatchManager::PlayerData& record : session.host->Match()->players)
      while (const std::vector<int>* offer = session.host->Skills()->OpenOfferOf(record.playerID))
        if (offer->empty() || !session.host->Skills()->TakePick(record.playerID, offer->front())) break;
  });
}

TEST(MatchFaults, APlayerWhoNeverReportsReadyIsWaitedForUntilTheTimeOutAndNamed) {
  GameSession session;
  // The host and the first client are bots; the second client never answers anything.
  BotPlayer::Attach(session.host->runtime);
  BotPlayer::Attach(session.clients[0]->runtime);
  ASSERT_NO_FATAL_FAILURE(session.Start());
  session.host->Match()->ReadyTimeout = 5;
  session.StepSeconds(3);
  EXPECT_FALSE(FightOn(session)) << "the others wait for its first skill choice";
  EXPECT_EQ(session.host->log.Count("has not reported ready"), 0u);

  ASSERT_TRUE(session.StepUntil([&] { return FightOn(session); })) << session.Logs();
  EXPECT_EQ(session.host->log.Count("Player client1 has not reported ready in 5 s"), 1u) << session.Logs();
  EXPECT_EQ(session.host->log.Count("has not reported ready"), 1u) << "nobody else held the room";
  // Its choice is still open: it may answer it later.
  EXPECT_NE(session.host->Skills()->OpenOfferOf("client1"), nullptr);
}

TEST(MatchFaults, ASecondEndOfTheSameRoomIsLoggedAndChangesNothing) {
  GameSession session;
  ASSERT_NO_FATAL_FAILURE(session.Start());
  session.BeginFight();
  MatchManager& match = *session.host->Match();
  RoomManager& rooms = *session.host->Rooms();
  session.host->Do([&] {
    match.CheckMatchEndConditions();
    match.MatchEnd();  // while the room's end runs
  });
  EXPECT_EQ(session.host->log.Count("MatchEnd: the room has already ended"), 1u);
  ASSERT_TRUE(session.StepUntil([&] { return rooms.currentRoomIndex.Get() == 2; }));
  session.host->Do([&] { match.MatchEnd(); });  // after it, before the next room's start
  EXPECT_EQ(session.host->log.Count("MatchEnd: the room has already ended"), 2u);

  ASSERT_TRUE(session.StepUntil([&] {
    CloseChoices(session);
    return FightOn(session);
  })) << session.Logs();
  EXPECT_EQ(rooms.currentRoomIndex.Get(), 2) << "no room was skipped";
  EXPECT_EQ(match.matchResult.Get(), Result::NONE);
  // The next room ends as any room does.
  session.host->Do([&] { match.CheckMatchEndConditions(); });
  EXPECT_EQ(match.matchResult.Get(), Result::VICTORY);
  EXPECT_EQ(session.host->log.Count("MatchEnd: the room has already ended"), 2u);
}

TEST(MatchFaults, APlayerLeavingDuringTheRoomTransitionHoldsNobodyUp) {
  GameSession session;
  ASSERT_NO_FATAL_FAILURE(session.Start());
  session.BeginFight();
  MatchManager& match = *session.host->Match();
  session.host->Do([&] { match.CheckMatchEndConditions(); });
  session.Step(5);
  GameDevice& leaver = *session.clients[1];
  leaver.Do([&] { leaver.manager->QuitToMenu(); });
  ASSERT_TRUE(session.StepUntil([&] {
    CloseChoices(session);
    return session.host->Rooms()->currentRoomIndex.Get() == 2 && FightOn(session);
  })) << session.Logs();
  EXPECT_EQ(match.matchResult.Get(), Result::NONE);
  EXPECT_EQ(match.activePlayers.size(), 2u);
  EXPECT_TRUE(match.GetPlayerData("client1").IsFound()) << "its record stays for a rejoin";
  EXPECT_EQ(session.host->log.Count("has not reported ready"), 0u) << "nobody waited for it";
}

}  // namespace
}  // namespace tamo::integrationtest
