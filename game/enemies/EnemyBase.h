#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/core/Object.h"
#include "engine/ecs/Entity.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkMethods.h"
#include "engine/net/SyncVar.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "game/enemies/EnemyTypes.h"
#include "game/player/PlayerControllerContact.h"
#include "game/player/Weapon.h"

namespace tamo::engine {
class ComponentTypes;
template <class T>
class TypeBuilder;
class NetworkAnimator;
class PathAgent;
class SceneObject;
class World;
}  // namespace tamo::engine

namespace tamo {

// The behaviour on every enemy: configuration, replicated state, and the operations the
// behaviour systems drive. The server owns all of it; clients mirror it through the hooks.
// Every operation that changes state is the server's: called on a client it writes the
// "[Server] function" warning and does nothing.
//
// The object is also an entity (its EntityLink): Initialize gives the entity Health and
// an EnemyPosition, and the subclass adds the component its type's system selects.
class EnemyBase : public engine::NetworkBehaviour, public EnemyContact {
 public:
  // --- configuration (authored) -------------------------------------------------------
  bool IsBoss = false;
  float MaxHP = 100;
  // The bar object shown over the enemy; drawn through the EnemyVisuals port.
  engine::Ref<engine::SceneObject> HPBar;
  engine::Color BarForegroundColor = engine::Color::Red();
  engine::Color BarBackGroundColor = engine::Color::Black();
  bool ShowTextOnBar = true;
  float WalkSpeed = 2;
  float RunSpeed = 4;
  float RotationSpeed = 360;
  float AggravationRange = 8;
  float CollisionDamage = 20;
  float TimeBetweenJumps = 1;
  float TimeToWalkBetweenShootAndAim = 1;
  float _currentTimeToWalkBetweenShootAndAim = 0;
  bool AllowRotationWhileAiming = false;
  bool AllowDamage = true;
  std::shared_ptr<Weapon> EquippedWeapon;
  engine::Ref<engine::SceneObject> BulletOffset;
  std::vector<std::shared_ptr<Weapon>> Weapons;
  EnemyType enemyType = EnemyType::GRUNT;

  // --- replicated (dirty bits 1, 2, 4 here; 8, 16, 32, 64 below) ----------------------
  engine::SyncVar<EnemyWeaponType> enemyWeaponType{
      this, EnemyWeaponType::RANGED,
      engine::NetRange<EnemyWeaponType>{EnemyWeaponType::MELEE, EnemyWeaponType::BOSS_BOTH}};
  engine::SyncVar<Behavior> EnemyBehavior{
      this, Behavior::PASSIVE, engine::NetRange<Behavior>{Behavior::STATIC, Behavior::SHOOT_ONCE_AND_MOVE},
      &EnemyBase::OnBehaviorSynced};
  engine::SyncVar<State> EnemyState{this, State::IDLE, engine::NetRange<State>{State::IDLE, State::DEAD},
                                    &EnemyBase::OnStateSynced};

  bool isStateBlockingActions = false;
  bool IsInitialized() const { return _isInitialized; }
  engine::Entity Entity() const { return _entity; }
  engine::NetworkAnimator* NetworkAnimator() const;

  // The player attacked, carried as its network id.
  engine::SyncVar<engine::Ref<engine::SceneObject>> Target{this, {}, &EnemyBase::OnTargetSynced};

  float _currentAimTime = 0;
  float _currentShootTime = 0;
  float _currentBlockedTime = 0;
  // Fixed on entering AIMING; zero means there is no aim.
  engine::Vector3 AimTarget;
  bool laserFlicker = false;
  engine::Ref<engine::SceneObject> TargetIndicator;
  engine::AssetRef DeathParticle;
  float _timeSinceTarget = 3;
  float _targetRefreshInterval = 0.5f;
  float _targetRefreshcurInterval = 0;
  float _currentTimeBetweenJumps = 0;
  float _curFireInterval = 0;
  bool allowFire = true;
  bool isOnFire = false;
  float burnDamage = 0;
  float burnTimer = 1;
  bool frozen = false;
  engine::Ref<engine::SceneObject> shootingTarget;
  engine::AssetRef laserBeamTemplate;
  engine::Ref<engine::SceneObject> laserBeam;
  // Where the enemy stood at the end of the previous frame, for the players' lead
  // prediction; recorded on every device (LateUpdate).
  engine::Vector3 lastPos;
  engine::Vector3 curPos;
  engine::Ref<engine::SceneObject> enemyCharacter;
  // The muzzle flash object, played through the EnemyVisuals port.
  engine::Ref<engine::SceneObject> ShootParticle;

  engine::SyncVar<float> _currentHP{this, 0.f, &EnemyBase::OnHealthChanged};
  engine::SyncVar<int> _weaponIndex{this, 0, &EnemyBase::OnWeaponChanged};
  engine::SyncVar<engine::Vector3> _navMeshDestination{this, {}, &EnemyBase::OnDestinationSynced};

  engine::World* _entityManager = nullptr;
  State _previousState = State::IDLE;
  engine::Ref<engine::PathAgent> _ai;
  engine::RoutineHandle _stateHandle;

  // Authored weapon record ids, resolved into EquippedWeapon and Weapons on waking.
  std::string EquippedWeaponId;
  std::vector<std::string> WeaponIds;

  float HP() const { return _currentHP.Get(); }

  // --- client broadcast -----------------------------------------------------------------
  engine::ClientRpc<> RpcPlayShootParticle{this, "RpcPlayShootParticle",
                                           &EnemyBase::RpcPlayShootParticleClient};

  // --- operations -------------------------------------------------------------------------
  virtual bool Initialize();
  void setEntityData(engine::Entity entity);
  virtual void SetHP(float value);
  virtual void SetBehavior(Behavior newBehavior);
  virtual void SetState(State newState);
  virtual void SetState(State newState, float delay);
  virtual void SetWeapon(int newIndex);
  virtual void Die();
  virtual void Attack();
  virtual void SetTarget(engine::SceneObject* newTarget);
  virtual void SetTarget(engine::Vector3 newTarget);
  virtual void SetPreviousState();
  virtual void SetPreviousState(State state);
  virtual bool IsTargetReached() const;
  virtual void RotateTowardsTarget();
  virtual void OnNavMeshDestinationChanged(engine::Vector3 value);
  virtual void OnTargetChanged(engine::SceneObject* value);
  virtual void OnHealthChanged(float value);
  virtual void OnStateChanged(State newState);
  virtual void OnBehaviorChanged(Behavior newBehavior);
  virtual void OnWeaponChanged(int newIndex);

  // Destroys the object on every device once `duration` seconds of frames have passed.
  engine::Routine DestroyAfter(float duration);
  // The nearest active player within `distance` of t (the later one of equals), or null.
  engine::SceneObject* getTargetPlayer(engine::Vector3 t, float distance);
  // A point about `distance` from t in a random horizontal direction (t itself for 0).
  engine::Vector3 getNewRandomTargetVector3(engine::Vector3 t, float distance);
  // A weapon's damage in the current room.
  float DifficultyDamage(const Weapon& weapon) const;

  // --- lifecycle --------------------------------------------------------------------------
  void Awake() override;
  void OnStartServer() override;
  void OnStartClient() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // EnemyContact: what a player that runs into the enemy takes.
  float ContactCollisionDamage() const override { return CollisionDamage; }
  bool ContactIsBoss() const override { return IsBoss; }

 protected:
  // The component of the enemy's type that its behaviour system selects; a plain
  // EnemyBase (a test's stand-in) has none and no system drives it.
  virtual void AddTypeComponent(engine::World&, engine::Entity) {}
  // Writes the server-only warning on a client; true where a server runs.
  bool ServerOnly(const char* signature) const;

  engine::Entity _entity;

 private:
  void shoot();
  void hit();
  void ApplyStateEntry(State state);
  void StopAgent();
  void StartAgent(float maxSpeed);
  void Aim();
  void TurnTo(engine::Vector3 point);
  engine::SceneObject* LaserMuzzle() const;
  void MakeLaser();
  engine::Routine DelayedState(State newState, float delay);
  void RpcPlayShootParticleClient();

  // Hooks of the replicated variables. Where the server's own code runs the reaction
  // itself, the host's hook for the server's assignment is skipped.
  void OnBehaviorSynced(Behavior, Behavior value, engine::SyncOrigin origin);
  void OnStateSynced(State, State value, engine::SyncOrigin origin);
  void OnTargetSynced(engine::Ref<engine::SceneObject>, engine::Ref<engine::SceneObject> value,
                      engine::SyncOrigin origin);
  void OnDestinationSynced(engine::Vector3, engine::Vector3 value, engine::SyncOrigin origin);

  template <class T>
  friend void RegisterEnemyFields(engine::TypeBuilder<T>& type);

  bool _isInitialized = false;
  engine::Ref<engine::NetworkAnimator> _networkAnimator;
  // The network id, kept from the start: it is what "OnDeath" names once the object goes.
  std::uint32_t _netId = 0;
  // The authored start of the replicated weapon kind and behaviour, applied on waking.
  EnemyWeaponType _authoredWeaponType = EnemyWeaponType::RANGED;
  Behavior _authoredBehavior = Behavior::PASSIVE;
};

void RegisterEnemyComponents(engine::ComponentTypes& types);

}  // namespace tamo
