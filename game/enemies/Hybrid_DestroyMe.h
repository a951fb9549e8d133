#pragma once

#include "engine/core/Object.h"
#include "engine/ecs/Entity.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"
#include "engine/routines/Routine.h"

namespace tamo::engine {
class NavMeshAgent;
class NetworkAnimator;
}  // namespace tamo::engine

namespace tamo {

class Hybrid_EnemySpawnPoint;

// The network object of a swarm enemy. The server's swarm systems decide where it walks,
// how fast and when it dies; the replicated destination, speed and death flag let every
// device walk its own agent the same way, so no position is sent for it.
//
// Its entity (EntityLink on the same object) carries Health, Hybrid_EnemyData and
// EnemyPosition; destroying the object destroys the entity.
class Hybrid_DestroyMe : public engine::NetworkBehaviour {
 public:
  // --- replicated (dirty bits 1, 2, 4) ------------------------------------------------
  engine::SyncVar<engine::Vector3> NavMeshTarget{this, {}, &Hybrid_DestroyMe::OnTargetSynced};
  engine::SyncVar<float> NavMeshSpeed{this, 0.f, &Hybrid_DestroyMe::OnSpeedSynced};
  engine::SyncVar<bool> IsDead{this, false};

  // Index in the match's active players of the one chased; -1 before the first choice.
  int TargetP = -1;
  // The point that released it; set on the server only.
  engine::Ref<Hybrid_EnemySpawnPoint> spawnPoint;
  engine::Ref<engine::NavMeshAgent> myAgent;
  engine::Ref<engine::NetworkAnimator> _myAnimator;

  engine::Entity Entity() const;

  // Server: gone from every device and destroyed.
  void KillMeNow();
  // The "attack" animation on every device.
  void Attack();
  // Server: the destination every device's agent walks to.
  void SetTarget(engine::Vector3 newTarget);
  // Server: the walking speed of every device's agent.
  void SetSpeed(float newSpeed);
  // Server: the death is played now and the object removed a second later.
  void PlayDeath(int deadTrigger);

  // Hooks: what the replicated values do to this device's agent and animation.
  void TargetChanged(engine::Vector3 newTarget);
  void SpeedChanged(float newSpeed);

  void Awake() override;
  void OnStartServer() override;
  void OnStartClient() override;
  void OnDestroy() override;

 private:
  // The server's own assignments apply directly (also on a dedicated server, where no
  // hook runs), so on the host the hooks only act for what arrives from the network.
  void OnTargetSynced(engine::Vector3, engine::Vector3 value, engine::SyncOrigin origin);
  void OnSpeedSynced(float, float value, engine::SyncOrigin origin);
  // Lets the swarm systems find the entity; idempotent, since the link may wake later.
  void BindEntity();
  engine::Routine KillAfter(float seconds);
};

}  // namespace tamo
