/*
 * Runs a box through its loop of pause and hop: HandleStates waits in AIMING, hops in WALKING or
 * RUNNING and lands back in AIMING. The pause counter _currentTimeBetweenJumps grows in Tick
 * whatever the state and is zeroed at take-off and at landing. HandleBehaviors gives a box in IDLE
 * a point to wander to; after a hop, HandleStates picks the next one itself.
 */
#include "game/enemies/Enemy_Cardboardbox_System.h"

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace tamo {

using engine::Vector3;

namespace {

constexpr float kWanderEvery = 3;

}  // namespace

void Enemy_Cardboardbox_System::Install(engine::Runtime& runtime) {
  InstallEnemySystem<Enemy_Cardboardbox_System>(runtime.Ecs(), runtime);
}

// The visual child turns first; the pause between hops counts in every state.
void Enemy_Cardboardbox_System::Tick(EnemyBase& enemy, engine::Entity entity, float dt) {
  auto& box = static_cast<Enemy_Cardboardbox&>(enemy);
  if (box.enemyType == EnemyType::CARDBOARD_BOX) box.TurnVisual(dt);
  box._currentTimeBetweenJumps += dt;
  HopperTick(box, entity, dt);
}

void Enemy_Cardboardbox_System::HandleBehaviors(EnemyBase& box, Vector3 p, float) {
  if (box.EnemyState.Get() != State::IDLE) return;
  float radius = 0;
  switch (box.EnemyBehavior.Get()) {
    case Behavior::PASSIVE:
      // The speed doubles as a distance: a point WalkSpeed away is about one second's walk, and a
      // hop is cut off after one second.
      radius = box.WalkSpeed;
      break;
    case Behavior::ROAMING:
    case Behavior::AGRESSIVE:
      radius = box.RunSpeed;
      break;
    default:
      return;
  }
  WanderEvery(box, p, radius, kWanderEvery);
}

void Enemy_Cardboardbox_System::HandleStates(EnemyBase& enemy, Vector3 p, float dt) {
  auto& box = static_cast<Enemy_Cardboardbox&>(enemy);
  // A block freezes curMoveTime but not the pause, which Tick has already advanced.
  if (CountDownBlock(box, dt)) return;
  switch (box.EnemyState.Get()) {
    case State::IDLE:
      if (box.Target.Get() && box.EnemyBehavior.Get() != Behavior::STATIC) box.SetState(State::AIMING);
      if (box._currentTimeBetweenJumps >= box.TimeBetweenJumps) box.SetState(State::AIMING);
      break;
    case State::WALKING:
    case State::RUNNING: {
      const bool running = box.EnemyState.Get() == State::RUNNING;
      box.curMoveTime += dt;
      if (!box.IsTargetReached() && box.curMoveTime < Enemy_Cardboardbox::kLongestHop) break;
      box.curMoveTime = 0;
      box.SetState(State::AIMING);
      // Tick kept counting during the hop, so without this a hop of 1 s and a TimeBetweenJumps of
      // 3 would leave a pause of 2 s.
      box._currentTimeBetweenJumps = 0;
      if (!box.Target.Get())
        box.SetTarget(box.getNewRandomTargetVector3(p, running ? box.RunSpeed : box.WalkSpeed));
      break;
    }
    case State::AIMING:
      // The pause between hops.
      if (box._currentTimeBetweenJumps < box.TimeBetweenJumps) break;
      box.SetState(box.EnemyBehavior.Get() == Behavior::AGRESSIVE ? State::RUNNING : State::WALKING);
      box._currentTimeBetweenJumps = 0;
      break;
    default:
      break;
  }
}

}  // namespace tamo
