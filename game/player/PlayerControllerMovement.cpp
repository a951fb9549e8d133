// The player's per-frame step, respawn and teleports, contacts and trigger volumes.
#include "engine/core/Runtime.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/net/NetworkManager.h"
#include "engine/physics/Colliders.h"
#include "engine/scene/Collision.h"
#include "game/audio/SoundPort.h"
#include "game/gui/GuiPort.h"
#include "game/match/MatchManager.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerControllerContact.h"
#include "game/player/StickControllerBase.h"
#include "game/projectiles/Bullet.h"

namespace tamo {

using engine::Vector3;
using State = PlayerController::State;

// --- per-frame step -------------------------------------------------------------------------

void PlayerController::Update() {
  // Contact hits land on the server's copy; a joined player's immunity runs out there (the
  // host's own player counts it down in its step below).
  if (IsServer() && !IsLocalPlayer() && _CollisionImmunityCur >= 0)
    _CollisionImmunityCur -= runtime().Clock().DeltaTime();
  engine::NavMeshAgent* agent = navMeshAgent.Get();
  // A forced move, death or a win skips the whole step below, so the stick, targeting and firing
  // all rest until the condition clears.
  if (!agent || _Health.Get() <= 0 || _forcedMove.enabled() || PlayerState.Get() == State::WIN ||
      !IsLocalPlayer())
    return;
  // The step sends commands through RequestState and CmdFire, so it waits until this device's
  // client is active.
  engine::NetworkSession* session = Session();
  if (!session || !session->IsClientActive()) return;
  engine::Runtime& rt = runtime();
  const float dt = rt.Clock().DeltaTime();

  if (_CollisionImmunityCur >= 0) _CollisionImmunityCur -= dt;
  UpdateTargeting();
  StickControllerBase* stick = StickControllerBase::Instance(rt);
  UpdateStickMovement(stick);
  UpdateLeadPrediction();

  // When the player does not turn to its target, it faces the way it moves. With the stick
  // released the direction is zero and gives no heading, so the last rotation stays.
  if (!(stick && stick->isAutoShooting() && _target && FaceTargetWhileAutoShooting(stick))) {
    Vector3 flat{_moveDirection.x, 0, _moveDirection.z};
    if (stick && (stick->isAiming() || stick->isMoving()) && flat.SqrMagnitude() > 0)
      GetTransform().SetRotation(engine::Quaternion::LookRotation(flat, Vector3::Up()));
  }
  // _moveDirection is in units per second: at length 5, a frame of 0.02 s and game speed 1 the
  // player advances 0.1 units.
  if (stick && stick->isMoving() && agent->IsOnNavMesh())
    agent->Move(_moveDirection * (dt * MatchManager::GameSpeed(rt)));
  position = GetTransform().Position();
  // Comes after the turn and the move, so a shot starts from this frame's pose.
  UpdateFiring();
}

void PlayerController::UpdateStickMovement(const StickControllerBase* stick) {
  if (stick && stick->IsDown) {
    // With Vertical 0.3 and Horizontal 0.4 the sum has length 0.5 and normalizes to (0.8, 0, 0.6);
    // speed 5 and multiplier 1 give (4, 0, 3).
    _moveForward = Vector3::Forward() * stick->Vertical();
    _moveSideways = Vector3::Right() * stick->Horizontal();
    // The deflection only picks the direction; the pace is the character's.
    _moveDirection = (_moveForward + _moveSideways).Normalized() * (speed * stick->distanceMultiplier);
    _moveDirection.y = 0;
    RequestState(State::RUNNING);
    return;
  }
  _moveDirection = Vector3{};
  // With a target in hand, the AIMING or ATTACKING state that Shoot requested is left alone; only
  // running, or having no target, falls back to IDLE.
  if (PlayerState.Get() == State::RUNNING || !_target) RequestState(State::IDLE);
}

void PlayerController::RequestState(State value) {
  if (!IsServer()) {
    // Until the server's state moves, a request on its way counts as held.
    State current = PlayerState.Get();
    // If the state is IDLE and RUNNING was requested, held is RUNNING, so later frames send
    // nothing more. Releasing the stick before the answer arrives still sends IDLE, because it
    // differs from held. Once the state moves, heldThen no longer matches and the real state
    // counts again.
    State held = _stateRequest && _stateRequest->heldThen == current ? _stateRequest->value : current;
    if (value == held) return;
    _stateRequest = StateRequest{value, current};
  }
  CmdSetState(value);
}

// --- respawn, reset -----------------------------------------------------------------------

void PlayerController::Respawn(bool sendToStart) {
  // On a client this sends CmdRespawn, whose handler calls Respawn again on the server's copy.
  // That call takes the server branch and sends nothing back, so each side runs one routine of its
  // own.
  engine::Runtime& rt = runtime();
  MatchManager* match = MatchManager::Instance(rt);
  if (match && match->matchResult.Get() == MatchManager::MatchResult::VICTORY) return;
  if (engine::NavMeshAgent* agent = navMeshAgent.Get(); agent && agent->IsOnNavMesh()) agent->ResetPath();
  if (IsServer()) {
    // The comeback is under way: the respawn itself now holds off a defeat.
    _reviveOffered = false;
    _secondWindExpected = false;
    if (match) match->SetControllerActive(this, false);
  } else if (MaySendCommands()) {
    // The server's copy restores its health and the active players on its own side.
    CmdRespawn(sendToStart);
  }
  engine::RoutineOptions options;
  options.boundTo = &Owner();
  // A second call within the delay replaces the first routine and restarts the wait; otherwise
  // both would refill the health and place the player.
  _respawnHandle.Stop();
  _respawnHandle = rt.Routines().Start(RespawnRoutine(sendToStart), options);
}

engine::Routine PlayerController::RespawnRoutine(bool sendToStart) {
  co_await engine::Seconds(2);
  engine::Runtime& rt = runtime();
  if (sendToStart) {
    engine::NavMeshAgent* agent = navMeshAgent.Get();
    // The agent stays off while the transform is placed and gets the new position before it is
    // switched on again, as in TeleportRoutine.
    if (agent) agent->SetEnabled(false);
    engine::NetworkManager* manager = rt.FindObjectOfType<engine::NetworkManager>();
    engine::Transform* start = manager ? manager->GetStartPosition() : nullptr;
    if (start)
      GetTransform().SetPositionAndRotation(start->Position(), start->Rotation());
    else
      GetTransform().SetPosition(Vector3{});
    if (agent) {
      agent->SetNextPosition(GetTransform().Position());
      agent->SetEnabled(true);
    }
  }
  // Assigned directly because CmdHeal ignores a dead player. From here the health check in Update
  // lets the local player act again.
  _Health = _MaxHp;
  if (MaySendCommands()) CmdSetState(State::IDLE);
  if (UGUI::HPBar* bar = HPBar.Get()) bar->UpdateVisuals(_Health.Get(), _MaxHp);
  if (IsLocalPlayer()) {
    GuiPort::Of(rt).HPChanged(_MaxHp, _Health.Get());
  }
  // Closes the inactive span Respawn opened, and only after the health is full, so the match does
  // not get back a player still at zero.
  if (IsServer())
    if (MatchManager* match = MatchManager::Instance(rt)) match->SetControllerActive(this, true);
}

void PlayerController::Reset() {
  if (!IsServer()) return;
  // The match starts over: no shot of the last one flies on, on any device.
  for (Bullet* bullet : runtime().FindObjectsOfType<Bullet>()) bullet->KillMeNow();
  if (MatchManager* match = MatchManager::Instance(runtime())) match->UpdateKills(playerID.Get(), 0, 0);
  Respawn(true);
}

// --- contacts -----------------------------------------------------------------------------

float PlayerController::ContactDamage(float collisionDamage, bool isBoss) const {
  MatchManager* match = MatchManager::Instance(runtime());
  return match ? collisionDamage * match->EnemyDamageFactor(isBoss) : collisionDamage;
}

void PlayerController::OnCollisionEnter(const engine::Collision& collision) {
  if (MatchManager::ceaseFire(runtime())) return;
  engine::SceneObject* other = collision.otherObject;
  if (!other || other->Tag() == Owner().Tag()) return;
  // The server judges every player's contacts; a client's own copy only mirrors the result.
  if (!IsServer()) return;
  if (!other->CompareTag("Enemy")) return;
  // The cast is assigned on every pass, so enemy ends up null when no component implements
  // EnemyContact.
  const EnemyContact* enemy = nullptr;
  for (const auto& component : other->Components())
    if ((enemy = dynamic_cast<const EnemyContact*>(component.get()))) break;
  // A contact during immunity is dropped, not saved for later.
  if (!enemy || _CollisionImmunityCur > 0) return;
  ApplyContact(*enemy);
}

void PlayerController::ApplyContact(const EnemyContact& enemy) {
  float damage = ContactDamage(enemy.ContactCollisionDamage(), enemy.ContactIsBoss());
  CmdTakeDamage(damage);
  if (MatchManager* match = MatchManager::Instance(runtime()))
    match->RpcPlaySound(Audio::SoundsetCategory::IMPACTS, "collide_enemy", position, -1);
  // Starts the immunity even if CmdTakeDamage changed nothing. Update counts it down in plain
  // frame time, without the game speed.
  _CollisionImmunityCur = CollisionImmunityDuration;
}

void PlayerController::OnTriggerEnter(engine::Collider& other) {
  // Only the server's copy reports the trigger, so one entry does not end the match or change the
  // room once per device.
  if (!IsServer()) return;
  MatchManager* match = MatchManager::Instance(runtime());
  if (!match) return;
  if (other.Owner().CompareTag("MatchEndTrigger"))
    match->MatchEndTrigger();
  else if (other.Owner().CompareTag("SceneChangeTrigger"))
    match->TeleportToNextRoom();
}

}  // namespace tamo
