#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/ecs/System.h"
#include "engine/ecs/World.h"
#include "engine/math/Vector3.h"
#include "game/enemies/EnemyPosition.h"
#include "game/enemies/Health.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo {

class EnemyBase;

// What every enemy type's behaviour system shares: the frame gate, the hold, and the
// tick around the type's own two steps. The type's system gives HandleBehaviors and
// HandleStates (and may change the destination jitter).
class EnemySystemBase : public engine::System {
 public:
  explicit EnemySystemBase(engine::Runtime& runtime) : _runtime(runtime) {}

  // Copied from an enemy's agent when it is held; nothing reads it.
  bool _couldMove = true;

  // Enemies act only while a match runs with players in it and no cease fire. Clients have
  // no active players (the server keeps that list), so there enemies are only held.
  bool FrameGate() const;
  // The enemy's agent stops; its next state change starts it again.
  void Hold(EnemyBase& enemy);
  // One frame of one enemy: burning, health into the enemy, timers, the type's two steps
  // and the destination following the target. The hopping enemies order it their own way.
  virtual void Tick(EnemyBase& enemy, engine::Entity entity, float dt);

 protected:
  // The parts of a tick the types share: a due burn tick lowers the entity's health, and
  // the entity's health reaches the enemy (which dies below 1).
  void BurnAndSyncHealth(EnemyBase& enemy, engine::Entity entity);
  // About twice a second the destination follows the target.
  void FollowTarget(EnemyBase& enemy);

  // A stunned, scared or dead enemy only counts its blocked time down and then returns to
  // its previous state (which death refuses). True while it is blocked.
  static bool CountDownBlock(EnemyBase& enemy, float dt);

  // The tick of the hopping enemies: as Tick, but their position component follows the
  // object only while they live (p is the component's), and their destination follows a
  // target only between hops.
  void HopperTick(EnemyBase& enemy, engine::Entity entity, float dt);
  static bool IsHopping(const EnemyBase& enemy);
  // A new destination about `radius` from p, which the enemy turns to face on the ground.
  static void PickHopDestination(EnemyBase& enemy, engine::Vector3 p, float radius);
  // Every `every` seconds an enemy without a target picks a new hop destination.
  static void WanderEvery(EnemyBase& enemy, engine::Vector3 p, float radius, float every);

  virtual void HandleBehaviors(EnemyBase& enemy, engine::Vector3 p, float dt) = 0;
  virtual void HandleStates(EnemyBase& enemy, engine::Vector3 p, float dt) = 0;
  // Added to the refresh interval each frame, so enemies do not all re-path together.
  virtual float DestinationJitter();

  engine::Runtime& _runtime;
};

// The behaviour system of enemy class E: one query over the entities with E's component,
// Health and EnemyPosition. The enemies are gathered before they tick, since a tick may
// make and destroy objects (bullets, the dead) and so entities.
template <class E>
class EnemySystem : public EnemySystemBase {
 public:
  using EnemySystemBase::EnemySystemBase;

  void OnUpdate(engine::World& world, float dt) override {
    _enemies.clear();
    world.Each<const EnemyOfType<E>, const Health, const EnemyPosition>(
        [this](engine::Entity entity, const EnemyOfType<E>& link, const Health&, const EnemyPosition&) {
          _enemies.push_back({link.enemy, entity});
        });
    const bool open = FrameGate();
    for (const Gathered& gathered : _enemies) {
      E* enemy = gathered.enemy.Get();
      if (!enemy || !world.IsAlive(gathered.entity)) continue;
      if (open)
        Tick(*enemy, gathered.entity, dt);
      else
        Hold(*enemy);
    }
  }

 private:
  struct Gathered {
    engine::Ref<E> enemy;
    engine::Entity entity;
  };
  std::vector<Gathered> _enemies;
};

// Adds the behaviour system S (made for `runtime`) to its world unless it is there already.
template <class S>
void InstallEnemySystem(engine::World& world, engine::Runtime& runtime) {
  engine::SystemGroup& systems = world.Systems();
  if (!systems.Find<S>()) systems.Add<S>(runtime);
}

}  // namespace tamo
