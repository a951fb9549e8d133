#pragma once

#include "engine/ecs/Entity.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"
#include "game/enemies/EnemyTypes.h"
#include "game/player/PlayerControllerContact.h"

namespace tamo::engine {
class ComponentTypes;
}

namespace tamo {

// The behaviour on every enemy: configuration, replicated state, and the operations the
// behaviour systems drive. The server owns all of it; clients mirror it through the hooks.
class EnemyBase : public engine::NetworkBehaviour, public EnemyContact {
 public:
  bool IsBoss = false;
  float MaxHP = 100;
  float CollisionDamage = 20;
  bool AllowDamage = true;

  engine::SyncVar<State> EnemyState{this, State::IDLE, engine::NetRange<State>{State::IDLE, State::DEAD}};

  bool isOnFire = false;
  float burnDamage = 0;
  float burnTimer = 1;
  bool frozen = false;
  // The position one frame earlier, for the players' lead prediction.
  engine::Vector3 lastPos;

  engine::Entity Entity() const { return _entity; }

  // EnemyContact: what a player that runs into the enemy takes.
  float ContactCollisionDamage() const override { return CollisionDamage; }
  bool ContactIsBoss() const override { return IsBoss; }

 protected:
  engine::Entity _entity;
};

void RegisterEnemyComponents(engine::ComponentTypes& types);

}  // namespace tamo
