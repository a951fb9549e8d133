// The enemy's state machine as the behaviour systems drive it: immediate and delayed
// changes, and what entering each state does to the agent, the aim and the animation.

#include <string>

#include "engine/core/Runtime.h"
#include "engine/navigation/PathAgent.h"
#include "engine/net/NetworkAnimator.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/enemies/EnemyBase.h"

namespace tamo {

using engine::Vector3;

namespace {

const char* StateName(State state) {
  switch (state) {
    case State::IDLE:
      return "IDLE";
    case State::WALKING:
      return "WALKING";
    case State::RUNNING:
      return "RUNNING";
    case State::AIMING:
      return "AIMING";
    case State::ATTACKING:
      return "ATTACKING";
    case State::STUNNED:
      return "STUNNED";
    case State::SCARED:
      return "SCARED";
    case State::DEAD:
      return "DEAD";
  }
  return "";
}

}  // namespace

void EnemyBase::SetState(State newState) {
  if (!ServerOnly("void EnemyBase::SetState(State)")) return;
  if (newState == EnemyState.Get() || EnemyState.Get() == State::DEAD) return;
  OnStateChanged(newState);
}

void EnemyBase::SetState(State newState, float delay) {
  if (!ServerOnly("void EnemyBase::SetState(State, float)")) return;
  if (newState == EnemyState.Get() || EnemyState.Get() == State::DEAD || _stateHandle.IsRunning()) return;
  _stateHandle = runtime().StartRoutine(DelayedState(newState, delay), engine::Segment::Update, &Owner());
}

// Counts the delay down by the scheduler's frame time, then changes without the checks
// of SetState: the request was checked when it was made.
engine::Routine EnemyBase::DelayedState(State newState, float delay) {
  while (delay > 0) {
    delay -= static_cast<float>(runtime().Routines().DeltaTime(engine::Segment::Update));
    co_await engine::NextFrame();
  }
  OnStateChanged(newState);
}

void EnemyBase::SetPreviousState() { SetState(_previousState); }

void EnemyBase::SetPreviousState(State state) { _previousState = state; }

void EnemyBase::OnStateChanged(State newState) {
  const State previous = EnemyState.Get();
  if (newState == previous) return;
  _previousState = previous;
  EnemyState = newState;
  if (newState != State::AIMING && laserFlicker)
    if (engine::SceneObject* laser = laserBeam.Get()) laser->SetActive(false);
  ApplyStateEntry(newState);
  // A client's copy gets the trigger from the server's networked animator.
  engine::NetworkAnimator* animator = _networkAnimator.Get();
  if (animator && (IsServer() || !IsClient())) {
    animator->ResetTrigger(StateName(previous));
    animator->SetTrigger(StateName(newState));
    if (frozen) animator->SetSpeed(0.5f);
  }
}

// Only the server moves enemies: a client's agent stays held, and its object follows the
// server's through the network transform.
void EnemyBase::ApplyStateEntry(State state) {
  const bool moves = !IsClient() || IsServer();
  const float slow = frozen ? 0.5f : 1.f;
  switch (state) {
    case State::IDLE:
    case State::ATTACKING:
      if (moves) StopAgent();
      isStateBlockingActions = false;
      break;
    case State::WALKING:
      if (moves) StartAgent(WalkSpeed * slow);
      isStateBlockingActions = false;
      break;
    case State::RUNNING:
      if (moves) StartAgent(RunSpeed * slow);
      isStateBlockingActions = false;
      break;
    case State::AIMING:
      if (moves) StopAgent();
      isStateBlockingActions = false;
      Aim();
      break;
    case State::STUNNED:
    case State::DEAD:
      if (moves) StopAgent();
      isStateBlockingActions = true;
      break;
    case State::SCARED:
      if (moves) {
        engine::PathAgent* agent = _ai.Get();
        if (agent && agent->MaxSpeed() != RunSpeed) StartAgent(RunSpeed);
      }
      isStateBlockingActions = true;
      break;
  }
}

void EnemyBase::StopAgent() {
  engine::PathAgent* agent = _ai.Get();
  if (!agent || agent->MaxSpeed() == 0) return;
  agent->SetCanMove(false);
  agent->SetMaxSpeed(0);
}

void EnemyBase::StartAgent(float maxSpeed) {
  engine::PathAgent* agent = _ai.Get();
  if (!agent) return;
  agent->SetCanMove(true);
  agent->SetMaxSpeed(maxSpeed);
}

void EnemyBase::Aim() {
  engine::SceneObject* target = Target.Get().Get();
  if (!target) {
    AimTarget = Vector3{};
    return;
  }
  const Vector3 at = target->GetTransform().Position();
  AimTarget = Vector3{at.x, GetTransform().Position().y, at.z};
  TurnTo(AimTarget);
  engine::SceneObject* laser = laserBeam.Get();
  if (!laser) return;
  laser->SetActive(true);
  if (!shootingTarget) shootingTarget = Target.Get();
  engine::SceneObject* muzzle = LaserMuzzle();
  if (!muzzle || !shootingTarget) return;
  const Vector3 along = shootingTarget->GetTransform().Position() - muzzle->GetTransform().Position();
  if (along.SqrMagnitude() > 0) laser->GetTransform().SetRotation(engine::Quaternion::LookRotation(along));
}

void EnemyBase::TurnTo(Vector3 point) {
  if ((point - GetTransform().Position()).SqrMagnitude() > 0) GetTransform().LookAt(point);
}

// The laser's muzzle sits at child 5 of child 1 of the bullet offset, where the enemy's
// model has it.
engine::SceneObject* EnemyBase::LaserMuzzle() const {
  engine::SceneObject* offset = BulletOffset.Get();
  engine::Transform* holder = offset ? offset->GetTransform().GetChild(1) : nullptr;
  engine::Transform* muzzle = holder ? holder->GetChild(5) : nullptr;
  return muzzle ? &muzzle->Owner() : nullptr;
}

void EnemyBase::RotateTowardsTarget() {
  engine::SceneObject* target = Target.Get().Get();
  if (target && AllowRotationWhileAiming) TurnTo(target->GetTransform().Position());
}

bool EnemyBase::IsTargetReached() const {
  const engine::PathAgent* agent = _ai.Get();
  return agent && agent->ReachedDestination();
}

}  // namespace tamo
