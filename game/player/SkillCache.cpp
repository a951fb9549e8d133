/*
 * Copies the manager's skill totals into the player's fields, so a later change to the skills
 * shows only after another read.
 */
#include "game/player/SkillCache.h"

#include "game/player/SkillManager.h"

namespace tamo {

float SkillCache::ReadSkills(const SkillManager& manager, const std::function<void(float maxHp)>& onMaxHp) {
  HasPierce = manager.HasPierce();
  HasRicochet = manager.HasRicochet();
  HasFreeze = manager.HasFreeze();
  HasAdrenaline = manager.HasAdrenaline();
  HasSecondWind = manager.HasSecondWind();
  DamageBoni = manager.GetDamageBoni();
  AttackSpeedBoni = manager.GetAttackSpeedBoni();
  BurnBoni = manager.GetBurnBoni();
  MaxHpBoni = manager.GetMaxHPBoni();
  // One MaxHealthUp record with Amount 20 at level 2 makes the multiplier 1.4, so 140.
  const float maxHp = BaseMaxHp * MaxHpBoni;
  // The default callback is empty, and calling an empty std::function throws.
  if (onMaxHp) onMaxHp(maxHp);
  DiagonalBulletCount = manager.GetDiagonalBulletsCount();
  HealBoni = manager.GetHealBoni();
  XpBoni = manager.GetXpBoni();
  VampBoni = manager.GetLeechBoni();
  HeadshotBoni = manager.GetHeadshotBoni();
  return maxHp;
}

}  // namespace tamo
