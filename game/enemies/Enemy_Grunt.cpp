#include "game/enemies/Enemy_Grunt.h"

#include "engine/core/Runtime.h"
#include "game/enemies/EnemyPosition.h"
#include "game/enemies/Enemy_Grunt_System.h"

namespace tamo {

void Enemy_Grunt::Awake() {
  EnemyBase::Awake();
  Enemy_Grunt_System::Install(runtime());
}

// A fresh grunt looks for a target at its first tick.
bool Enemy_Grunt::Initialize() {
  const bool done = EnemyBase::Initialize();
  _timeSinceTarget = 5;
  return done;
}

void Enemy_Grunt::AddTypeComponent(engine::World& world, engine::Entity entity) {
  world.Add<EnemyOfType<Enemy_Grunt>>(entity, engine::Ref<Enemy_Grunt>(this));
}

}  // namespace tamo
