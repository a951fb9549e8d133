#pragma once

#include <cstdint>
#include <string>

#include "engine/math/Vector3.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo {

class PlayerController;

// What the match asks of a player object, in one place. Each call takes a live object:
// the match tests its handle first and never reaches a missing player through here.
namespace matchcalls {

std::string PlayerId(const PlayerController& player);
std::uint32_t NetId(const PlayerController& player);
float XpBoni(const PlayerController& player);
float VampBoni(const PlayerController& player);
bool IsDead(const PlayerController& player);
// Down but on its way back: a revive offer open, a respawn under way.
bool ComebackUnderway(const PlayerController& player);
void OpenReviveOffer(PlayerController& player);
// The server side of the player's commands, run by the server for any player.
void Heal(PlayerController& player, float amount);
void Levelup(PlayerController& player, int level);
void CheckSkills(PlayerController& player);
// Broadcasts through the player object.
void SetMaxLevel(PlayerController& player);
void UpdateXp(PlayerController& player, float prev, float cur, float next, int curlvl);
// Targeted calls to the player's own client; false when it has no connection to go to.
bool TeleportTo(PlayerController& player, engine::Vector3 position);
bool MoveTo(PlayerController& player, engine::Vector3 position);
// The identity of this device's own player, empty when it has none.
std::string LocalPlayerId(engine::Runtime& runtime);

}  // namespace matchcalls
}  // namespace tamo
