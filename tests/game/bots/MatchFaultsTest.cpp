// Faults a match with bots must ride out: a player whose device never reports ready, and a
// room's end that comes twice. Each ends in a logged, consistent state.
#include <gtest/gtest.h>

#include "game/bots/BotPlayer.h"
#include "tests/game/integration/IntegrationTestSupport.h"

namespace tamo::integrationtest {
namespace {

using Result = MatchManager::MatchResult;

bool FightOn(GameSession& session) {
  return session.host->Match()->matchStarted.Get() && session.FightOnEverywhere();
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
    for (const MatchManager::PlayerData& record : match.players)
      while (const std::vector<int>* offer = session.host->Skills()->OpenOfferOf(record.playerID))
        if (offer->empty() || !session.host->Skills()->TakePick(record.playerID, offer->front())) break;
    return FightOn(session);
  })) << session.Logs();
  EXPECT_EQ(rooms.currentRoomIndex.Get(), 2) << "no room was skipped";
  EXPECT_EQ(match.matchResult.Get(), Result::NONE);
  // The next room ends as any room does.
  session.host->Do([&] { match.CheckMatchEndConditions(); });
  EXPECT_EQ(match.matchResult.Get(), Result::VICTORY);
  EXPECT_EQ(session.host->log.Count("MatchEnd: the room has already ended"), 2u);
}

}  // namespace
}  // namespace tamo::integrationtest
