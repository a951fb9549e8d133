#pragma once

#include <map>
#include <optional>
#include <string>

namespace tamo::engine {
class Runtime;
}

namespace tamo {

// How a match ended, as one device knows it.
struct MatchSummary {
  std::string result;  // "VICTORY" or "DEFEAT"
  int room = 0;        // the room index reached
  // Kills by player identity: the server's records on the server, what the server
  // announced on a client (every player seen there, 0 for one never announced).
  std::map<std::string, int> kills;

  bool operator==(const MatchSummary&) const = default;
};

// The device's match once it has been won or lost; nothing while it goes on (or there is
// no match on the device).
std::optional<MatchSummary> FinishedMatch(engine::Runtime& runtime);

// "match VICTORY, room 2, kills FID_a 3 FID_b 0": one line, the same on every device
// of the match.
std::string SummaryText(const MatchSummary& summary);

}  // namespace tamo
