#pragma once

#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "game/enemies/EnemyBase.h"

namespace tamo {

// Walks at its target for a while, aims at the nearest player and attacks once; by
// default that attack blows it up, and it leaves the match without its health running
// out. Driven by Enemy_Exploder_System.
class Enemy_Exploder : public EnemyBase {
 public:
  // The first attack also kills the exploder.
  bool DieOnAttack = true;
  engine::RoutineHandle _handle;  // never started
  // Set by the attack, cleared on entering AIMING: one attack per aiming cycle.
  bool HasAttacked = false;
  float WalkDuration = 2;
  float CurWalkDuration = 0;
  // Whether a player is within kPlayerNearby, refreshed once a second; nothing reads it.
  bool PlayerInRange = false;
  engine::RoutineHandle _DistanceHandle;

  static constexpr float kPlayerNearby = 5;
  // From the blast to the object's removal on every device.
  static constexpr float kRemovalDelay = 0.4f;

  using EnemyBase::SetState;
  // While aiming it only goes on to attack, or dies.
  void SetState(State newState) override;
  // Never turns aggressive.
  void SetBehavior(Behavior newBehavior) override;
  void Attack() override;
  void Awake() override;

 protected:
  void AddTypeComponent(engine::World& world, engine::Entity entity) override;

 private:
  void Explode();
  engine::Routine WatchPlayerDistance();
};

}  // namespace tamo
