/*
 * Ties a swarm enemy's scene object to its entity and carries the server's orders to the other
 * devices. Awake, OnStartServer and OnStartClient each try to bind the entity, and the server
 * fills in the components it lacks. SetTarget and SetSpeed store a value on the server and apply
 * it there; OnTargetSynced and OnSpeedSynced apply it where it arrives over the network. PlayDeath
 * leads to KillMeNow after a second, and OnDestroy gives the spawn point its place back and
 * removes the entity.
 */
#include "game/enemies/Hybrid_DestroyMe.h"

#include "engine/animation/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/ecs/EntityLink.h"
#include "engine/ecs/World.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/net/NetworkAnimator.h"
#include "engine/net/NetworkGuards.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/scene/SceneObject.h"
#include "game/enemies/EnemyPosition.h"
#include "game/enemies/Health.h"
#include "game/enemies/Hybrid_EnemySpawnPoint.h"
#include "game/enemies/SwarmComponents.h"
#include "game/enemies/SwarmSystems.h"
#include "game/match/MatchManager.h"
#include "game/player/PlayerController.h"

namespace tamo {

namespace {
// A swarm enemy placed in a scene by hand gets what a spawn point would have given it.
constexpr float kStartHealth = 100;
constexpr float kMoveSpeed = 2;
}  // namespace

engine::Entity Hybrid_DestroyMe::Entity() const { return engine::EntityLink::EntityOf(Owner()); }

void Hybrid_DestroyMe::Awake() {
  myAgent = engine::Ref<engine::NavMeshAgent>(Owner().GetComponent<engine::NavMeshAgent>());
  _myAnimator = engine::Ref<engine::NetworkAnimator>(Owner().GetComponent<engine::NetworkAnimator>());
  InstallSwarmSystems(runtime());
  BindEntity();
}

void Hybrid_DestroyMe::OnStartServer() {
  BindEntity();
  engine::World& world = runtime().Ecs();
  const engine::Entity entity = Entity();
  if (!world.IsAlive(entity)) return;
  // Each part is added only if it is absent, so health or speed set by a spawn point stays as it
  // was.
  if (!world.Has<Health>(entity)) world.Add<Health>(entity, kStartHealth, kStartHealth);
  if (!world.Has<Hybrid_EnemyData>(entity)) world.Add<Hybrid_EnemyData>(entity, kMoveSpeed);
  if (!world.Has<EnemyPosition>(entity)) world.Add<EnemyPosition>(entity, GetTransform().Position());
  if (!world.Has<SwarmAilments>(entity)) world.Add<SwarmAilments>(entity);
}

void Hybrid_DestroyMe::OnStartClient() { BindEntity(); }

// Does nothing while the entity is not alive or once it is bound, so the hooks may call it in turn
// and the first that finds a live entity does the work.
void Hybrid_DestroyMe::BindEntity() {
  engine::World& world = runtime().Ecs();
  const engine::Entity entity = Entity();
  if (world.IsAlive(entity) && !world.Has<SwarmEnemyOf>(entity))
    world.Add<SwarmEnemyOf>(entity, engine::Ref<Hybrid_DestroyMe>(this));
}

void Hybrid_DestroyMe::OnDestroy() {
  // The count goes down by one per enemy; clearing the reference keeps a second call from lowering
  // it again.
  if (Hybrid_EnemySpawnPoint* point = spawnPoint.Get()) --point->EnemyCount;
  spawnPoint = {};
  engine::World& world = runtime().Ecs();
  const engine::Entity entity = Entity();
  if (world.IsAlive(entity)) world.DestroyEntity(entity);
}

void Hybrid_DestroyMe::KillMeNow() {
  if (!engine::ServerGuard(runtime(), "void Hybrid_DestroyMe::KillMeNow()")) return;
  // With a running session the network server destroys the object; without one the runtime does it
  // directly.
  engine::NetworkSession* session = engine::NetworkSession::Find(runtime());
  if (session && session->IsServerActive())
    session->Server().Destroy(&Owner());
  else
    runtime().Destroy(&Owner());
}

void Hybrid_DestroyMe::Attack() {
  if (engine::NetworkAnimator* animator = _myAnimator.Get()) animator->SetTrigger("attack");
}

void Hybrid_DestroyMe::SetTarget(engine::Vector3 newTarget) {
  if (!engine::ServerGuard(runtime(), "void Hybrid_DestroyMe::SetTarget(Vector3)")) return;
  NavMeshTarget = newTarget;
  // Applied by hand, since OnTargetSynced ignores changes that did not come over the network;
  // without this the server's own agent would keep its old goal.
  TargetChanged(newTarget);
}

void Hybrid_DestroyMe::SetSpeed(float newSpeed) {
  if (!engine::ServerGuard(runtime(), "void Hybrid_DestroyMe::SetSpeed(float)")) return;
  NavMeshSpeed = newSpeed;
  SpeedChanged(newSpeed);
}

void Hybrid_DestroyMe::PlayDeath(int deadTrigger) {
  if (!engine::ServerGuard(runtime(), "void Hybrid_DestroyMe::PlayDeath(int)")) return;
  if (engine::NetworkAnimator* animator = _myAnimator.Get()) animator->SetTrigger(deadTrigger);
  IsDead = true;
  // Bound to the object: dropped if it is gone before then.
  runtime().StartRoutine(KillAfter(1), engine::Segment::Update, &Owner());
}

engine::Routine Hybrid_DestroyMe::KillAfter(float seconds) {
  co_await engine::Seconds(seconds);
  KillMeNow();
}

void Hybrid_DestroyMe::TargetChanged(engine::Vector3 newTarget) {
  engine::NavMeshAgent* agent = myAgent.Get();
  if (agent && agent->IsActiveAndEnabled()) agent->SetDestination(newTarget);
}

void Hybrid_DestroyMe::SpeedChanged(float newSpeed) {
  if (engine::NavMeshAgent* agent = myAgent.Get()) agent->SetSpeed(newSpeed);
  // newSpeed goes to the agent; the animation instead plays at the match's GameSpeed, and is left
  // alone where there is no PlayerController.
  if (!PlayerController::Instance(runtime())) return;
  // Each device sets its own playback speed: a client may not set the replicated one.
  engine::NetworkAnimator* animator = _myAnimator.Get();
  if (engine::Animator* played = animator ? animator->GetAnimator() : nullptr)
    played->SetSpeed(MatchManager::GameSpeed(runtime()));
}

void Hybrid_DestroyMe::OnTargetSynced(engine::Vector3, engine::Vector3 value, engine::SyncOrigin origin) {
  if (origin == engine::SyncOrigin::Network) TargetChanged(value);
}

void Hybrid_DestroyMe::OnSpeedSynced(float, float value, engine::SyncOrigin origin) {
  if (origin == engine::SyncOrigin::Network) SpeedChanged(value);
}

}  // namespace tamo
