/*
 * Takes a snapshot of a finished match from the match and room managers and formats it as one
 * line. The kills sit in a map ordered by player identity, so the text does not depend on the
 * order in which players were found.
 */
#include "game/bots/MatchSummary.h"

#include <fmt/format.h>

#include "engine/core/Runtime.h"
#include "game/match/MatchManager.h"
#include "game/match/RoomManager.h"
#include "game/player/PlayerController.h"

namespace tamo {

std::optional<MatchSummary> FinishedMatch(engine::Runtime& runtime) {
  MatchManager* match = MatchManager::Instance(runtime);
  if (!match) return std::nullopt;
  const MatchManager::MatchResult result = match->matchResult.Get();
  if (result != MatchManager::MatchResult::VICTORY && result != MatchManager::MatchResult::DEFEAT)
    return std::nullopt;
  MatchSummary summary;
  summary.result = result == MatchManager::MatchResult::VICTORY ? "VICTORY" : "DEFEAT";
  if (RoomManager* rooms = RoomManager::Instance(runtime)) summary.room = rooms->currentRoomIndex.Get();
  if (match->IsServer()) {
    for (const MatchManager::PlayerData& record : match->players)
      summary.kills[record.playerID] = record.killCount;
  } else {
    // Zeros go in first and the announced counts overwrite them: players a and b with only a
    // announced at 3 give a 3, b 0.
    for (PlayerController* player : runtime.FindObjectsOfType<PlayerController>())
      if (!player->playerID.Get().empty()) summary.kills[player->playerID.Get()] = 0;
    for (const auto& [id, kills] : match->AnnouncedKills()) summary.kills[id] = kills;
  }
  return summary;
}

std::string SummaryText(const MatchSummary& summary) {
  std::string kills;
  // Each entry brings its own leading space, hence none after "kills" in the format below.
  for (const auto& [id, count] : summary.kills) kills += fmt::format(" {} {}", id, count);
  return fmt::format("match {}, room {}, kills{}", summary.result, summary.room,
                     kills.empty() ? " none" : kills);
}

}  // namespace tamo
