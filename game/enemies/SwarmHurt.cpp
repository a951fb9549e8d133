/*
 * Applies one bullet hit to an enemy's ailments and health, and reports the kill only for the hit
 * that takes the health from above 0 to 0 or below.
 */
#include "game/enemies/SwarmHurt.h"

#include "engine/ecs/World.h"
#include "game/enemies/Health.h"
#include "game/enemies/SwarmComponents.h"

namespace tamo {

bool HurtSwarmEnemy(engine::World& world, engine::Entity entity, const SwarmHurt& hurt) {
  Health* health = world.IsAlive(entity) ? world.Get<Health>(entity) : nullptr;
  if (!health || health->Value <= 0) return false;
  if (hurt.burn || hurt.slow) {
    SwarmAilments* ailments = world.Get<SwarmAilments>(entity);
    if (!ailments) ailments = &world.Add<SwarmAilments>(entity);
    if (hurt.burn) {
      ailments->OnFire = true;
      // A further burning hit replaces the damage but leaves BurnTimer running, so rapid hits do
      // not put off the next portion.
      ailments->BurnDamage = hurt.burnAmount;
    }
    if (hurt.slow) ailments->Frozen = true;
  }
  health->Value = hurt.instantKill ? 0.f : health->Value - hurt.damage;
  if (health->Value > 0) return false;
  world.Add<DeadData>(entity);
  return true;
}

}  // namespace tamo
