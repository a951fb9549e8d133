#pragma once

#include "game/enemies/EnemyBase.h"

namespace tamo {

// Hops about at random and never fires: it hurts players only by touching them. Driven by
// Enemy_Cardboardbox_System. A wall or a trigger volume stops a hop where it is and
// starts the pause before the next one.
class Enemy_Cardboardbox : public EnemyBase {
 public:
  float curMoveTime = 0;  // how long the current hop has lasted

  // A hop lasts at most this long.
  static constexpr float kLongestHop = 1;
  // How fast the visual child turns toward where it goes, in radians a second.
  static constexpr float kTurnRate = 10;

  // Turns the visual child toward its own movement since lastPos, then records its
  // position in lastPos (the players' lead prediction reads it).
  void TurnVisual(float dt);

  void Awake() override;
  void LateUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnCollisionEnter(const engine::Collision& collision) override;

 protected:
  void AddTypeComponent(engine::World& world, engine::Entity entity) override;

 private:
  void StopHop();
  // Where its system last turned it: that frame's record of lastPos stands.
  std::uint64_t _turnedInFrame = 0;
};

}  // namespace tamo
