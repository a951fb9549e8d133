// The player's targeting: the nearest living enemy in range, the lead point and facing it.
#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/scene/SceneObject.h"
#include "game/core/Debug.h"
#include "game/core/GameEvent.h"
#include "game/enemies/EnemyBase.h"
#include "game/enemies/Hybrid_DestroyMe.h"
#include "game/match/MatchManager.h"
#include "game/player/PlayerController.h"
#include "game/player/StickControllerBase.h"
#include "game/projectiles/Bullet.h"

namespace tamo {

using engine::SceneObject;
using engine::Vector3;

namespace {

// Farther than any room: the first living enemy always comes closer than this.
constexpr float NoEnemyDistance = 10000;

const EnemyBase* EnemyOf(const SceneObject& target) { return target.GetComponent<EnemyBase>(); }

bool IsDead(const SceneObject& target) {
  if (const EnemyBase* enemy = EnemyOf(target)) return enemy->EnemyState.Get() == State::DEAD;
  const Hybrid_DestroyMe* swarm = target.GetComponent<Hybrid_DestroyMe>();
  return swarm && swarm->IsDead.Get();
}

}  // namespace

void PlayerController::SetTarget(SceneObject* value) {
  if (value == _target.Get()) return;
  _target = value;
  GameEvent::TriggerEvent(runtime(), "PlayerTargetChanged",
                          engine::Ref<SceneObject>(value ? value : &Owner()));
}

// The enemies in scene order, then the swarm's: a swarm enemy chases and strikes like any
// other, so the aim takes it too, but at the same distance an enemy listed earlier wins.
SceneObject* PlayerController::getTarget() const {
  const Vector3 here = GetTransform().Position();
  float best = NoEnemyDistance;
  SceneObject* candidate = nullptr;
  auto consider = [&](SceneObject& enemy) {
    if (IsDead(enemy)) return;
    const float distance = Vector3::Distance(enemy.GetTransform().Position(), here);
    if (distance >= best) return;
    best = distance;
    if (equippedWeapon && distance < static_cast<float>(equippedWeapon->AimRange)) candidate = &enemy;
  };
  for (EnemyBase* enemy : runtime().FindObjectsOfType<EnemyBase>()) consider(enemy->Owner());
  for (Hybrid_DestroyMe* swarm : runtime().FindObjectsOfType<Hybrid_DestroyMe>()) consider(swarm->Owner());
  return candidate;
}

bool PlayerController::IsInRange() const {
  const SceneObject* target = _target.Get();
  if (!target || !equippedWeapon) return false;
  return Vector3::Distance(GetTransform().Position(), target->GetTransform().Position()) <
         static_cast<float>(equippedWeapon->AimRange);
}

void PlayerController::UpdateTargeting() {
  engine::Runtime& rt = runtime();
  SceneObject* target = _target.Get();
  if (!target) {
    SetTarget(getTarget());
    return;
  }
  timeToTargetAgain -= rt.Clock().DeltaTime() * MatchManager::GameSpeed(rt);
  const StickControllerBase* stick = StickControllerBase::Instance(rt);
  // A standing player keeps a living target in range; a moving one re-picks the nearest
  // enemy every timeToTargetAgainMax seconds.
  const bool retarget =
      IsDead(*target) || (stick && stick->isMoving() && timeToTargetAgain <= 0) || !IsInRange();
  if (!retarget) return;
  SetTarget(getTarget());
  timeToTargetAgain = timeToTargetAgainMax;
}

float PlayerController::ShotSpeed() {
  if (_shotSpeedOf == bulletTemplate.address) return _shotSpeed;
  _shotSpeedOf = bulletTemplate.address;
  _shotSpeed = 0;
  if (!bulletTemplate.IsSet()) return _shotSpeed;
  // Built under an inactive holder, the bullet never wakes: it only shows its authored
  // values, and goes at the end of the frame. Once per template and device.
  engine::Runtime& rt = runtime();
  SceneObject* holder = rt.CreateObject("ShotSpeedProbe");
  holder->SetActive(false);
  SceneObject* probe = rt.Content().Instantiate(bulletTemplate.address, holder);
  if (const Bullet* bullet = probe ? probe->GetComponentInChildren<Bullet>(true) : nullptr)
    _shotSpeed = bullet->speed;
  else
    Debug::LogError(rt, "The bullet template " + bulletTemplate.address + " of " + Describe() +
                            " has no Bullet: its shots are aimed without a lead");
  rt.Destroy(holder);
  return _shotSpeed;
}

void PlayerController::UpdateLeadPrediction() {
  const SceneObject* target = _target.Get();
  if (!perfectAim || !target) return;
  engine::Runtime& rt = runtime();
  const Vector3 at = target->GetTransform().Position();
  // The enemy's position one frame earlier gives its velocity; a frame of no time gives none.
  // A swarm enemy keeps no earlier position: its walking agent knows its velocity.
  const float dt = rt.Clock().DeltaTime();
  const EnemyBase* enemy = EnemyOf(*target);
  Vector3 velocity = enemy && dt > 0 ? (at - enemy->lastPos) / dt : Vector3{};
  if (const Hybrid_DestroyMe* swarm = enemy ? nullptr : target->GetComponent<Hybrid_DestroyMe>())
    if (const engine::NavMeshAgent* agent = swarm->myAgent.Get()) velocity = agent->Velocity();
  // Without a known shot speed there is no lead to compute: aim where the target stands.
  const float shotSpeed = ShotSpeed();
  targetPosition =
      shotSpeed > 0 ? PredictivePos(GetTransform().Position(), Vector3{}, shotSpeed, at, velocity) : at;
}

bool PlayerController::FaceTargetWhileAutoShooting(const StickControllerBase*) {
  const SceneObject* target = _target.Get();
  if (!target) return false;
  const Vector3 aim = perfectAim ? targetPosition : target->GetTransform().Position();
  tPos = aim - GetTransform().Position();
  tPos.y = 0;
  // Standing on the aim point there is no direction to face: keep the last one.
  if (tPos.SqrMagnitude() > 0)
    GetTransform().SetRotation(engine::Quaternion::LookRotation(tPos, Vector3::Up()));
  if (!IsInRange()) SetTarget(nullptr);
  return true;
}

}  // namespace tamo
