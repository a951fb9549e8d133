#pragma once

#include "game/enemies/EnemyBase.h"

namespace tamo {

// Moves in short hops, cannot be hurt while hopping, and after each hop aims and fires one
// volley the way it faces. Driven by Enemy_Firehydrant_System. A wall or a trigger volume
// stops a hop where it is.
class Enemy_Firehydrant : public EnemyBase {
 public:
  // Every volley goes toward the world point (0, 0, 1).
  bool AlwaysAimDown = false;
  float curMoveTime = 0;  // how long the current hop has lasted

  // A hop lasts at most this long.
  static constexpr float kLongestHop = 2;

  void Awake() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 protected:
  void AddTypeComponent(engine::World& world, engine::Entity entity) override;
};

// What stops a hop: an untagged solid that is not the floor named "Ground".
bool StopsHop(const engine::SceneObject& touched);

}  // namespace tamo
