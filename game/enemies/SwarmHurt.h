#pragma once

#include "engine/ecs/Entity.h"

namespace tamo::engine {
class World;
}

namespace tamo {

// What a player's bullet does to a swarm enemy's entity.
struct SwarmHurt {
  float damage = 0;
  bool instantKill = false;
  bool burn = false;
  float burnAmount = 0;
  bool slow = false;
};

// Lowers the entity's Health (to 0 for an instant kill) and passes on burning and
// freezing. True when this hit took the health to 0 or below: the entity then has
// DeadData and the hit earns the kill. A dying or missing entity is left alone.
bool HurtSwarmEnemy(engine::World& world, engine::Entity entity, const SwarmHurt& hurt);

}  // namespace tamo
