#pragma once

#include <functional>

namespace tamo {

class SkillManager;

// A player's copy of what the shared skills give, refreshed when that player checks its
// skills. A player object derives from this (its fields are the player's fields), so the
// match and the bullets read player.XpBoni, player.DamageBoni and so on.
struct SkillCache {
  // The maximum health every MaxHpBoni scales.
  static constexpr float BaseMaxHp = 100;

  int DiagonalBulletCount = 0;  // extra diagonal bullets per shot
  bool HasPierce = false;
  bool HasRicochet = false;
  bool HasFreeze = false;
  bool HasAdrenaline = false;
  bool HasSecondWind = false;
  float HeadshotBoni = 0;     // instant-kill chance plus 1 (0 or <= 1 means none)
  float BurnBoni = 0;         // burn amount given to bullets
  float DamageBoni = 1;       // damage multiplier
  float AttackSpeedBoni = 1;  // cadence multiplier
  float MaxHpBoni = 0;        // maximum-health multiplier
  float HealBoni = 1;         // healing multiplier
  float XpBoni = 1;           // experience multiplier
  float VampBoni = 0;         // vampiric heal factor

  // Reads every cached value from the manager, in the player's refresh order, and returns
  // the maximum health they give (BaseMaxHp x MaxHpBoni). The caller compares that with
  // its maximum and heals by the difference when they differ; `onMaxHp` lets it do so at
  // the point of the refresh where the maximum is read, while the healing multiplier and
  // the values after it still hold their previous values.
  float ReadSkills(const SkillManager& manager, const std::function<void(float maxHp)>& onMaxHp = {});
  // Back to the values of a player without skills.
  void ClearSkills() { *this = SkillCache{}; }
};

}  // namespace tamo
