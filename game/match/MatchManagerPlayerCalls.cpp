/*
 * Forwards each of the match's requests to one member of the player object, with reads, commands
 * and broadcasts passing straight through, while the two moves first test for a client connection
 * and report whether the call went out.
 */
#include "game/match/MatchManagerPlayerCalls.h"

#include "engine/core/Runtime.h"
#include "game/player/PlayerController.h"

namespace tamo::matchcalls {

std::string PlayerId(const PlayerController& player) { return player.playerID.Get(); }
std::uint32_t NetId(const PlayerController& player) { return player.NetId(); }
float XpBoni(const PlayerController& player) { return player.XpBoni; }
float VampBoni(const PlayerController& player) { return player.VampBoni; }
bool IsDead(const PlayerController& player) { return player.isDead(); }
bool ComebackUnderway(const PlayerController& player) { return player.ComebackUnderway(); }
void OpenReviveOffer(PlayerController& player) { player.OpenReviveOffer(); }

// Commands called on the server run their server side at once, whoever owns the player.
void Heal(PlayerController& player, float amount) { player.CmdHeal(amount); }
void Levelup(PlayerController& player, int level) { player.LevelUp(level); }
void CheckSkills(PlayerController& player) { player.CheckSkills(); }

void SetMaxLevel(PlayerController& player) { player.RpcSetMaxLevel(); }
void UpdateXp(PlayerController& player, float prev, float cur, float next, int curlvl) {
  player.RpcUpdateXp(prev, cur, next, curlvl);
}

// True means the call was handed on for the player's client, not that the player has arrived.
bool TeleportTo(PlayerController& player, engine::Vector3 position) {
  if (!player.ConnectionToClient()) return false;
  player.TargetRpcTeleportToPosition(position);
  return true;
}

bool MoveTo(PlayerController& player, engine::Vector3 position) {
  if (!player.ConnectionToClient()) return false;
  player.TargetRpcMoveToPosition(position);
  return true;
}

// A local player whose playerID is still empty gives the same result as no local player, so a
// caller can't tell the two apart.
std::string LocalPlayerId(engine::Runtime& runtime) {
  PlayerController* local = PlayerController::Instance(runtime);
  return local ? local->playerID.Get() : std::string();
}

}  // namespace tamo::matchcalls
