/*
 * Sets an enemy up on every device and applies its replicated values. Awake resolves weapon ids
 * into records, then the server or client start runs Initialize once, which relies on those
 * records and fetches the path agent, entity and animator the rest works with. After that, changes
 * take one of two routes to the same On...Changed reactions: the server's own operations call them
 * directly, while the ...Synced hooks call them for values that arrive over the network.
 * Destruction ends the path with the death effect and the "OnDeath" event.
 */
#include "game/enemies/EnemyBase.h"

#include <fmt/format.h>

#include <any>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/ecs/EntityLink.h"
#include "engine/ecs/World.h"
#include "engine/navigation/PathAgent.h"
#include "engine/net/NetworkAnimator.h"
#include "engine/net/NetworkGuards.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/core/GameEvent.h"
#include "game/enemies/EnemyPosition.h"
#include "game/enemies/EnemyVisuals.h"
#include "game/enemies/Health.h"
#include "game/match/MatchManager.h"
#include "game/player/WeaponRecords.h"
#include "game/settings/SettingsManager.h"

namespace tamo {

using engine::Vector3;

engine::NetworkAnimator* EnemyBase::NetworkAnimator() const { return _networkAnimator.Get(); }

bool EnemyBase::ServerOnly(const char* signature) const {
  return engine::ServerGuard(const_cast<EnemyBase*>(this)->runtime(), signature);
}

// --- lifecycle ------------------------------------------------------------------------

void EnemyBase::Awake() {
  enemyWeaponType = _authoredWeaponType;
  EnemyBehavior = _authoredBehavior;
  // A weapon that is already set wins over the id; the same goes for a Weapons list that already
  // has entries.
  if (!EquippedWeaponId.empty() && !EquippedWeapon)
    EquippedWeapon = WeaponRecords::Find(runtime(), EquippedWeaponId);
  // One entry is pushed per id whatever the lookup gives, so positions in Weapons match those in
  // WeaponIds. OnWeaponChanged therefore tests the entry as well as the index.
  if (Weapons.empty())
    for (const std::string& id : WeaponIds) Weapons.push_back(WeaponRecords::Find(runtime(), id));
}

void EnemyBase::OnStartServer() {
  _netId = NetId();
  _isInitialized = Initialize();
  if (MatchManager* match = MatchManager::Instance(runtime())) match->AddEnemy(this);
  // Starts the destination at the enemy's own position. This has to follow Initialize, which
  // fetches the agent; earlier, the value would be stored but never reach it.
  OnNavMeshDestinationChanged(GetTransform().Position());
}

void EnemyBase::OnStartClient() {
  _netId = NetId();
  // On the host the server's start has done this already.
  if (!_isInitialized) _isInitialized = Initialize();
  if (!IsServer()) _navMeshDestination = GetTransform().Position();
}

// Recorded after every frame's movement and on every device, because the players'
// targeting (which reads it) runs on each player's own device: by the next frame's
// targeting this is where the enemy stood one frame earlier.
void EnemyBase::LateUpdate() { lastPos = GetTransform().Position(); }

// The particle needs the DEAD state and a game that is not quitting, so an enemy removed for
// another reason vanishes without one. The event is raised in either case, so a listener cannot
// take it as proof of a kill.
void EnemyBase::OnDestroy() {
  SettingsManager* settings = SettingsManager::Instance(runtime());
  if (settings && !settings->IsQuitting && EnemyState.Get() == State::DEAD && DeathParticle.IsSet())
    EnemyVisuals::Of(runtime()).PlayDeathParticle(DeathParticle, GetTransform().Position());
  GameEvent::TriggerEvent(runtime(), "OnDeath", std::any(_netId));
}

// --- initialization -------------------------------------------------------------------

namespace {

// Depth first, with the object itself tested before its children: a match nested under the first
// child is returned before a second child of the same name. Null when nothing matches.
engine::SceneObject* FindNamed(engine::SceneObject& object, std::string_view name) {
  if (object.Name() == name) return &object;
  for (engine::Transform* child : object.GetTransform().Children())
    if (engine::SceneObject* found = FindNamed(child->Owner(), name)) return found;
  return nullptr;
}

}  // namespace

// Order matters here: MaxHP is scaled before SetHP, the bar's text and the entity's Health read
// it, and the agent is fetched before its speeds are set.
bool EnemyBase::Initialize() {
  if (!shootingTarget)
    shootingTarget = engine::Ref<engine::SceneObject>(runtime().FindWithTag("PlayerTargetPoint"));
  MakeLaser();

  _ai = engine::Ref<engine::PathAgent>(Owner().GetComponent<engine::PathAgent>());
  _entityManager = &runtime().Ecs();
  _entity = engine::EntityLink::EntityOf(Owner());
  _networkAnimator = engine::Ref<engine::NetworkAnimator>(Owner().GetComponent<engine::NetworkAnimator>());

  _currentTimeBetweenJumps = TimeBetweenJumps;

  MatchManager* match = MatchManager::Instance(runtime());
  // Scales the field in place, so a second run would scale it again: with a factor of 1.5, 100
  // becomes 150, then 225. The _isInitialized test in OnStartClient prevents that on a host.
  if (match) MaxHP *= match->EnemyHpFactor(IsBoss);

  if (IsServer()) SetHP(MaxHP);

  if (engine::PathAgent* agent = _ai.Get()) {
    agent->SetMaxSpeed(WalkSpeed);
    agent->SetRotationSpeed(RotationSpeed);
  }

  if (engine::SceneObject* bar = HPBar.Get())
    EnemyVisuals::Of(runtime()).SetUpBar(*bar, BarForegroundColor, BarBackGroundColor, ShowTextOnBar,
                                         fmt::format("{:.0f}", MaxHP));

  setEntityData(_entity);

  // Finds the equipped weapon's place by comparing pointers, not contents; the first match counts,
  // and without one the index keeps its value.
  if (EquippedWeapon) {
    for (size_t i = 0; i < Weapons.size(); ++i)
      if (Weapons[i] == EquippedWeapon) {
        _weaponIndex = static_cast<int>(i);
        break;
      }
  }

  // Must come after the walk speed is set above, or that call would overwrite the zero and undo
  // the standstill of an idle enemy.
  if (EnemyState.Get() == State::IDLE) {
    if (engine::PathAgent* agent = _ai.Get()) {
      agent->SetCanMove(false);
      agent->SetMaxSpeed(0);
    }
  }
  return true;
}

// Health and EnemyPosition are added only where missing, so values already on the entity are kept.
// An entity that is not alive gets nothing.
void EnemyBase::setEntityData(engine::Entity entity) {
  if (!_entityManager || !_entityManager->IsAlive(entity)) return;
  if (!_entityManager->Has<Health>(entity)) _entityManager->Add<Health>(entity, MaxHP, MaxHP);
  if (!_entityManager->Has<EnemyPosition>(entity))
    _entityManager->Add<EnemyPosition>(entity, GetTransform().Position());
  AddTypeComponent(*_entityManager, entity);
}

// The aiming laser: a clone of its template on the "Barrel", off until the enemy aims.
void EnemyBase::MakeLaser() {
  // An existing laser is kept, so no second clone is made. Without a template or a "Barrel"
  // laserBeam stays null, and shoot() then fires from BulletOffset or the enemy itself.
  if (laserBeam || !laserBeamTemplate.IsSet()) return;
  engine::SceneObject* barrel = FindNamed(Owner(), "Barrel");
  if (!barrel) return;
  engine::SceneObject* laser = runtime().Content().Instantiate(laserBeamTemplate.address, barrel);
  if (!laser) return;
  laser->GetTransform().SetPositionAndRotation(barrel->GetTransform().Position(),
                                               barrel->GetTransform().Rotation());
  laser->SetActive(false);
  laserBeam = engine::Ref<engine::SceneObject>(laser);
}

// --- hooks ----------------------------------------------------------------------------

void EnemyBase::OnBehaviorSynced(Behavior, Behavior value, engine::SyncOrigin origin) {
  if (origin == engine::SyncOrigin::Network) OnBehaviorChanged(value);
}

void EnemyBase::OnStateSynced(State, State value, engine::SyncOrigin origin) {
  if (origin == engine::SyncOrigin::Network) OnStateChanged(value);
}

void EnemyBase::OnTargetSynced(engine::Ref<engine::SceneObject>, engine::Ref<engine::SceneObject> value,
                               engine::SyncOrigin origin) {
  if (origin == engine::SyncOrigin::Network) OnTargetChanged(value.Get());
}

void EnemyBase::OnDestinationSynced(Vector3, Vector3 value, engine::SyncOrigin origin) {
  if (origin == engine::SyncOrigin::Network) OnNavMeshDestinationChanged(value);
}

void EnemyBase::OnBehaviorChanged(Behavior newBehavior) { EnemyBehavior = newBehavior; }

void EnemyBase::OnTargetChanged(engine::SceneObject* value) {
  Target = engine::Ref<engine::SceneObject>(value);
}

// The value is stored even when there is no agent to steer.
void EnemyBase::OnNavMeshDestinationChanged(Vector3 value) {
  _navMeshDestination = value;
  if (engine::PathAgent* agent = _ai.Get()) agent->SetDestination(value);
}

// An index out of range or an empty entry leaves the current weapon in place: with three Weapons,
// 0 to 2 can be chosen, while -1 and 3 change nothing.
void EnemyBase::OnWeaponChanged(int newIndex) {
  if (newIndex >= 0 && newIndex < static_cast<int>(Weapons.size()) && Weapons[newIndex])
    EquippedWeapon = Weapons[newIndex];
}

void EnemyBase::RpcPlayShootParticleClient() {
  if (engine::SceneObject* particle = ShootParticle.Get())
    EnemyVisuals::Of(runtime()).PlayShootParticle(*particle);
}

// --- behaviour and weapon -------------------------------------------------------------

void EnemyBase::SetBehavior(Behavior newBehavior) {
  if (!ServerOnly("void EnemyBase::SetBehavior(Behavior)")) return;
  // STATIC is final as far as this method goes: an enemy that has it cannot be switched to another
  // behaviour here.
  if (newBehavior == EnemyBehavior.Get() || EnemyBehavior.Get() == Behavior::STATIC) return;
  EnemyBehavior = newBehavior;
  OnBehaviorChanged(EnemyBehavior);
}

void EnemyBase::SetWeapon(int newIndex) {
  if (!ServerOnly("void EnemyBase::SetWeapon(Int32)")) return;
  OnWeaponChanged(newIndex);
}

}  // namespace tamo
