#include "game/enemies/Enemy_Cardboardbox.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/PathAgent.h"
#include "engine/scene/Collision.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/enemies/EnemyPosition.h"
#include "game/enemies/Enemy_Cardboardbox_System.h"
#include "game/enemies/Enemy_Firehydrant.h"

namespace tamo {

using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr float kDegreesPerRadian = 57.2957795f;

}  // namespace

void Enemy_Cardboardbox::Awake() {
  EnemyBase::Awake();
  Enemy_Cardboardbox_System::Install(runtime());
}

// The child turns at most dt * kTurnRate toward the way it went; a child that has not
// moved keeps its heading. Without a visual child the box records its own position.
void Enemy_Cardboardbox::TurnVisual(float dt) {
  _turnedInFrame = runtime().Clock().FrameCount();
  engine::SceneObject* child = enemyCharacter.Get();
  engine::Transform& visual = child ? child->GetTransform() : GetTransform();
  const Vector3 position = visual.Position();
  const Vector3 moved = position - lastPos;
  if (child && moved.SqrMagnitude() > 0) {
    const Vector3 forward = visual.Forward();
    const Quaternion toward = Quaternion::FromToRotation(forward, moved);
    const float step = std::max(0.f, dt * kTurnRate * kDegreesPerRadian);
    const Vector3 turned = Quaternion::RotateTowards(Quaternion::Identity(), toward, step) * forward;
    if (turned.SqrMagnitude() > 0) visual.SetRotation(Quaternion::LookRotation(turned, Vector3::Up()));
  }
  lastPos = position;
}

// Where its system has not turned it this frame (a client's copy, or a held box), the box
// turns and records here, so the lead prediction reads the visual child on every device.
// A box authored as another kind records like every enemy.
void Enemy_Cardboardbox::LateUpdate() {
  if (enemyType != EnemyType::CARDBOARD_BOX) return EnemyBase::LateUpdate();
  if (_turnedInFrame != runtime().Clock().FrameCount()) TurnVisual(runtime().Clock().DeltaTime());
}

void Enemy_Cardboardbox::StopHop() {
  if (engine::PathAgent* agent = _ai.Get()) agent->SetMaxSpeed(0);
  _currentTimeBetweenJumps = 0;
  SetState(State::AIMING);
}

void Enemy_Cardboardbox::OnTriggerEnter(engine::Collider&) {
  if (IsServer()) StopHop();
}

void Enemy_Cardboardbox::OnCollisionEnter(const engine::Collision& collision) {
  if (IsServer() && collision.otherObject && StopsHop(*collision.otherObject)) StopHop();
}

void Enemy_Cardboardbox::AddTypeComponent(engine::World& world, engine::Entity entity) {
  world.Add<EnemyOfType<Enemy_Cardboardbox>>(entity, engine::Ref<Enemy_Cardboardbox>(this));
}

}  // namespace tamo
