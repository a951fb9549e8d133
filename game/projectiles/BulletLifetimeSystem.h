#pragma once

#include "engine/ecs/System.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo {

// Ages the lifetimes of every bullet entity (ECS_Bullet_Data with LifeTime) once a frame,
// in one parallel pass over the runtime's worker threads: many bullets fly at once, and
// this is cheaper than each bullet counting down its own. The pass is finished when
// OnUpdate returns, so a main-thread read of LifeTime after it sees the frame's value.
class BulletLifetimeSystem final : public engine::System {
 public:
  explicit BulletLifetimeSystem(engine::Runtime& runtime) : _runtime(runtime) {}

  // Adds the pass to the runtime's world unless it is there already.
  static void Install(engine::Runtime& runtime);

  // Lifetimes run down by dt × the game speed, so they stand still while the game is
  // paused; a bullet marked as collided has its lifetime ended.
  void OnUpdate(engine::World& world, float dt) override;

 private:
  engine::Runtime& _runtime;
};

}  // namespace tamo
