#include "game/projectiles/Bullet.h"

#include <cmath>
#include <utility>

#include "engine/content/ComponentTypes.h"
#include "engine/core/Runtime.h"
#include "engine/ecs/EntityLink.h"
#include "engine/ecs/World.h"
#include "engine/math/Ground.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/scene/SceneObject.h"
#include "game/core/PoolManager.h"
#include "game/core/PooledObject.h"
#include "game/match/MatchManager.h"
#include "game/projectiles/BulletContacts.h"
#include "game/projectiles/BulletLifetimeSystem.h"
#include "game/projectiles/ECS_Bullet_Data.h"
#include "game/projectiles/LifeTime.h"

namespace tamo {

using engine::Vector2;
using engine::Vector3;

void Bullet::Awake() {
  _entityManager = &runtime().Ecs();
  _bulletEntity = engine::EntityLink::EntityOf(Owner());
  _authored = {Piercing, Ricochet, Burn,   BurnAmount, Slow,          InstantKill,
               lifeTime, speed,    damage, enemyNetId, ownerPlayerId, radius};
  BulletLifetimeSystem::Install(runtime());
}

// A removed bullet enabled again is a pooled one handed out anew: it starts from its
// template's values, not from the last shooter's skills.
void Bullet::OnEnable() {
  if (!_removed) return;
  _removed = false;
  _exit = Exit::None;
  Piercing = _authored.Piercing;
  Ricochet = _authored.Ricochet;
  Burn = _authored.Burn;
  BurnAmount = _authored.BurnAmount;
  Slow = _authored.Slow;
  InstantKill = _authored.InstantKill;
  lifeTime = _authored.lifeTime;
  speed = _authored.speed;
  damage = _authored.damage;
  enemyNetId = _authored.enemyNetId;
  ownerPlayerId = _authored.ownerPlayerId;
  radius = _authored.radius;
}

// The entity link may wake after this behaviour: by the first frame it has its entity.
void Bullet::Start() {
  if (_bulletEntity.IsNull()) _bulletEntity = engine::EntityLink::EntityOf(Owner());
}

std::optional<engine::GroundStart> Bullet::CompactStart() const {
  const Vector3 start = entityPosition.Get();
  // A muzzle stands on the navmesh, which lies a hair above the floor.
  if (std::abs(start.y - kShotHeight) > 0.01f) return std::nullopt;
  return engine::GroundStart{{start.x, 0, start.z}, entityRotation};
}

void Bullet::OnCompactStart(const engine::GroundStart& start) {
  entityPosition = start.position + Vector3{0, kShotHeight, 0};
  entityRotation = start.rotation;
}

void Bullet::OnStartClient() { InitEntity(); }

void Bullet::InitEntity() {
  if (isInited) return;
  // A bullet used again gets a new entity: its removal destroyed the last one.
  engine::EntityLink* link = Owner().GetComponent<engine::EntityLink>();
  _bulletEntity = link ? link->Renew() : engine::Entity{};
  const engine::Quaternion rotation = engine::Quaternion::Normalize(entityRotation.Get());
  if (_entityManager && _entityManager->IsAlive(_bulletEntity)) {
    _entityManager->Add<ECS_Bullet_Data>(_bulletEntity, speed, damage, entityRotation.Get(), false,
                                         _bulletEntity);
    _entityManager->Add<LifeTime>(_bulletEntity, lifeTime, false);
  }

  _velocity = rotation * Vector3::Forward() * speed;
  engine::Transform& transform = GetTransform();
  transform.SetPosition(entityPosition.Get());
  transform.SetRotation(rotation);

  engine::PhysicsScene& physics = engine::PhysicsScene::Of(runtime());
  engine::ProjectileDef def;
  def.position = engine::ToGround(entityPosition.Get());
  def.velocity = engine::ToGround(_velocity) * MatchManager::GameSpeed(runtime());
  def.angle = -std::atan2(_velocity.x, _velocity.z);  // as scene bodies carry it: minus the yaw
  def.radius = radius;
  def.layer = Owner().Layer();
  def.tag = physics.TagNumber(Owner().Tag());
  def.userId = _bulletEntity.Packed();
  def.objectId = Owner().Id().Packed();
  _rigidBody = physics.GetProjectiles().Launch(def);
  isInited = true;
}

void Bullet::LateUpdate() {
  if (!_removed) {
    // A bullet whose entity is gone, or whose lifetime ran out, ends here.
    const bool alive = _entityManager && _entityManager->IsAlive(_bulletEntity);
    const LifeTime* life = alive ? _entityManager->Get<LifeTime>(_bulletEntity) : nullptr;
    if (!alive || (life && life->Value <= 0))
      KillMeNow();
    else
      Follow();
  }
  if (_exit != Exit::None) LeaveForPool();
}

// The transform follows the projectile, and the projectile flies at the flight velocity ×
// the game speed: always formed from the flight velocity, so any speed between 0 and 1
// slows it by that much once instead of shrinking it again every frame.
void Bullet::Follow() {
  if (!isInited) return;
  engine::PhysicsScene* physics = engine::PhysicsScene::Find(runtime());
  if (!physics) return;
  engine::Projectiles& projectiles = physics->GetProjectiles();
  const std::optional<Vector2> position = projectiles.GetPosition(_rigidBody);
  if (!position) return;
  engine::Transform& transform = GetTransform();
  transform.SetPosition(engine::FromGround(*position, transform.Position().y));
  const Vector2 wanted = engine::ToGround(_velocity) * MatchManager::GameSpeed(runtime());
  const std::optional<Vector2> current = projectiles.GetVelocity(_rigidBody);
  if (current && (current->x != wanted.x || current->y != wanted.y))
    projectiles.SetVelocity(_rigidBody, wanted);
}

// Stopped now, gone with the object at the end of the frame (or back to its pool in the late
// update): a projectile destroyed in the middle of contact delivery would end its contacts
// under the deliverer.
void Bullet::EndLife() {
  _removed = true;
  if (engine::PhysicsScene* physics = engine::PhysicsScene::Find(runtime()))
    physics->GetProjectiles().SetVelocity(_rigidBody, {});
  if (_entityManager && _entityManager->IsAlive(_bulletEntity)) _entityManager->DestroyEntity(_bulletEntity);
  _bulletEntity = {};
}

// The server's removal of a client's copy ends its life too, whether the copy is then
// destroyed or goes back to a pool. On a host the server's own removal has ended it.
void Bullet::OnStopClient() {
  if (!IsServer() && !_removed) EndLife();
}

void Bullet::KillMeNow() {
  if (_removed) return;
  EndLife();
  const bool pooled = IsPooled();
  if (IsServer()) {
    if (!pooled) return Session()->Server().Destroy(&Owner());
    Session()->Server().Unspawn(&Owner());  // gone from every client now, as a destroy would be
    _exit = Exit::BackToPool;
  } else if (!pooled) {
    return runtime().Destroy(&Owner());
  } else {
    const engine::NetworkIdentity* identity = Identity();
    _exit = identity && identity->IsClient() ? Exit::Park : Exit::BackToPool;
  }
}

bool Bullet::IsPooled() {
  if (!Owner().GetComponent<PooledObject>()) return false;
  PoolManager* pools = PoolManager::Instance(runtime());
  const engine::NetworkIdentity* identity = Identity();
  return pools && identity && pools->NetworkedPool(identity->AssetId());
}

// Deactivating takes the projectile off the path, so it waits for the late update: the
// removal may have come from a contact being delivered.
void Bullet::LeaveForPool() {
  const Exit exit = std::exchange(_exit, Exit::None);
  if (exit == Exit::Park) return Owner().SetActive(false);
  if (PoolManager* pools = PoolManager::Instance(runtime()))
    pools->ReturnNetworkedObjectToPool(&Owner());
  else
    runtime().Destroy(&Owner());
}

void Bullet::SetVelocity(Vector3 velocity) {
  _velocity = velocity;
  if (engine::PhysicsScene* physics = engine::PhysicsScene::Find(runtime()))
    physics->GetProjectiles().SetVelocity(_rigidBody,
                                          engine::ToGround(velocity) * MatchManager::GameSpeed(runtime()));
}

void Bullet::ResumeFlight() { SetVelocity(_velocity); }

void Bullet::IgnoreCollider(const engine::Collider& collider) {
  if (engine::PhysicsScene* physics = engine::PhysicsScene::Find(runtime()))
    physics->GetProjectiles().IgnoreCollider(_rigidBody, collider.PhysicsCollider());
}

void Bullet::LookAt(Vector3 point) {
  Vector3 direction = point - BodyPosition();
  direction.y = 0;
  if (direction.x == 0 && direction.z == 0) return;
  GetTransform().SetRotation(engine::Quaternion::LookRotation(direction));
  if (engine::PhysicsScene* physics = engine::PhysicsScene::Find(runtime()))
    physics->GetProjectiles().SetAngle(_rigidBody, -std::atan2(direction.x, direction.z));
}

void Bullet::MarkCollided() {
  if (!_entityManager || !_entityManager->IsAlive(_bulletEntity)) return;
  ECS_Bullet_Data collided;
  collided.collided = true;
  _entityManager->Add<ECS_Bullet_Data>(_bulletEntity, collided);
}

Vector3 Bullet::BodyPosition() const {
  const engine::Transform& transform = Owner().GetTransform();
  engine::PhysicsScene* physics = engine::PhysicsScene::Find(runtime());
  const std::optional<Vector2> position =
      physics ? physics->GetProjectiles().GetPosition(_rigidBody) : std::nullopt;
  return position ? engine::FromGround(*position, transform.Position().y) : transform.Position();
}

void Bullet::CmdUnspawnServer() { Session()->Server().Destroy(&Owner()); }

// A disabled bullet leaves the projectile path, as a disabled object's colliders leave the
// world; enabled again, it waits for its next set-up.
void Bullet::OnDisable() {
  isInited = false;
  DestroyProjectile();
}

void Bullet::OnDestroy() {
  DestroyProjectile();
  if (_entityManager && _entityManager->IsAlive(_bulletEntity)) _entityManager->DestroyEntity(_bulletEntity);
  _bulletEntity = {};
}

void Bullet::DestroyProjectile() {
  if (engine::PhysicsScene* physics = engine::PhysicsScene::Find(runtime()))
    physics->GetProjectiles().Destroy(_rigidBody);
  _rigidBody = {};
}

void Bullet::OnCollisionEnter(const engine::Collision& collision) {
  if (_removed) return;
  if (auto& rule = BulletContacts::Of(runtime()).onEnter) rule(*this, collision);
}

void Bullet::OnCollisionExit(const engine::Collision& collision) {
  if (_removed) return;
  if (auto& rule = BulletContacts::Of(runtime()).onExit) rule(*this, collision);
}

void Bullet::OnTriggerEnter(engine::Collider& other) {
  if (_removed) return;
  if (auto& rule = BulletContacts::Of(runtime()).onTrigger) rule(*this, other);
}

void RegisterProjectileComponents(engine::ComponentTypes& types) {
  types.Register<Bullet>("Bullet")
      .Field("Piercing", &Bullet::Piercing)
      .Field("Ricochet", &Bullet::Ricochet)
      .Field("Burn", &Bullet::Burn)
      .Field("BurnAmount", &Bullet::BurnAmount)
      .Field("Slow", &Bullet::Slow)
      .Field("InstantKill", &Bullet::InstantKill)
      .Field("lifeTime", &Bullet::lifeTime)
      .Field("speed", &Bullet::speed)
      .Field("damage", &Bullet::damage)
      .Field("ownerPlayerId", &Bullet::ownerPlayerId)
      .Field("radius", &Bullet::radius);
}

}  // namespace tamo
