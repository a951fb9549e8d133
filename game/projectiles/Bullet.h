#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/ecs/Entity.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkMethods.h"
#include "engine/net/SyncVar.h"
#include "engine/physics/PhysicsIds.h"

namespace tamo::engine {
class Collider;
class ComponentTypes;
class World;
}  // namespace tamo::engine

namespace tamo {

// A bullet, the players' and the enemies' alike (the object's tag, copied from the shooter,
// tells them apart). The server clones a bullet template, fills the fields, sets
// entityPosition and entityRotation, calls InitEntity and spawns it; every client sets its
// copy up as it starts there. It flies in a straight line on the physics projectile path,
// its lifetime is aged by BulletLifetimeSystem on its entity (the object's EntityLink), and
// it is removed when that runs out or a contact rule (BulletContacts) ends it.
//
// Only entityPosition and entityRotation are replicated: a client's copy keeps its
// template's lifetime, speed and damage.
//
// A bullet of a networked pool (PoolManager) lives many lives: removed, it goes back to its
// pool instead of being destroyed (the server unspawns it, a client parks its copy until the
// server's removal hands it back), and enabled again it starts a new life from its
// template's values with a new entity.
class Bullet final : public engine::NetworkBehaviour {
 public:
  // --- the shooter's skill effects (server only) ----------------------------------------
  bool Piercing = false;
  bool Ricochet = false;
  bool Burn = false;
  float BurnAmount = 0;
  bool Slow = false;
  bool InstantKill = false;
  // --- the shot ---------------------------------------------------------------------------
  float lifeTime = 5;  // seconds of game time
  float speed = 50;    // units per second
  float damage = 10;
  engine::SyncVar<engine::Vector3> entityPosition{this, {}};
  engine::SyncVar<engine::Quaternion> entityRotation{this, engine::Quaternion::Identity()};
  std::uint32_t enemyNetId = 0;  // the enemy that fired; recorded only
  std::string ownerPlayerId;     // the player that fired; kills are credited to it
  float radius = 0.1f;           // of the circle the projectile path sweeps

  // Destroys the bullet as a network object. No client has authority over a bullet, so
  // nothing sends it; kept for the protocol's member ids.
  engine::Command<> CmdUnspawn{this, "CmdUnspawn", &Bullet::CmdUnspawnServer};

  engine::Entity BulletEntity() const { return _bulletEntity; }
  engine::ProjectileId RigidBody() const { return _rigidBody; }
  bool IsInited() const { return isInited; }
  // The flight velocity at game speed 1 (the projectile path flies its ground part).
  engine::Vector3 Velocity() const { return _velocity; }

  // Sets the bullet up from its fields once per enabling: the entity's record and
  // lifetime, and the projectile at entityPosition flying along entityRotation.
  void InitEntity();
  // Removes the bullet: from every device on the server, this device's copy on a client.
  void KillMeNow();

  // --- what the contact rules change -------------------------------------------------------
  // Flies with this velocity (at game speed 1) from now on.
  void SetVelocity(engine::Vector3 velocity);
  // Back to the flight velocity, after a contact stopped the projectile at what it touched.
  void ResumeFlight();
  // The projectile never touches that collider again.
  void IgnoreCollider(const engine::Collider& collider);
  // Turns the bullet, its transform and its projectile, to face a point on the ground plane.
  void LookAt(engine::Vector3 point);
  // Replaces the entity's record with one that only says the bullet collided, so the
  // lifetime pass ends it.
  void MarkCollided();
  // Where the projectile is now, at the transform's height.
  engine::Vector3 BodyPosition() const;

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void OnStartClient() override;
  void OnStopClient() override;
  // Bullets travel in the compact form: their start is all a client's copy is sent. That
  // form holds a point of the floor, and shots leave the muzzles at kShotHeight above it, so
  // the start goes as the point under it and the client raises it again; a shot at any
  // other height goes in the full form.
  static constexpr float kShotHeight = 1;
  std::optional<engine::GroundStart> CompactStart() const override;
  void OnCompactStart(const engine::GroundStart& start) override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionExit(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  // The fields a new life starts from: the template's, as they were when the object woke.
  struct Authored {
    bool Piercing, Ricochet, Burn;
    float BurnAmount;
    bool Slow, InstantKill;
    float lifeTime, speed, damage;
    std::uint32_t enemyNetId;
    std::string ownerPlayerId;
    float radius;
  };

  void CmdUnspawnServer();
  void EndLife();
  void Follow();
  void DestroyProjectile();
  // True when the object belongs to a networked pool of a live manager.
  bool IsPooled();
  // The removal's last step for a pooled bullet, once no contact is being delivered.
  void LeaveForPool();

  // How a removed pooled bullet leaves: back to its pool (the server's, or one on no
  // network), or parked, inactive, until the server's removal hands the client's copy back.
  enum class Exit : std::uint8_t { None, BackToPool, Park };

  Authored _authored{};
  bool isInited = false;
  bool _removed = false;
  Exit _exit = Exit::None;
  engine::World* _entityManager = nullptr;
  engine::Entity _bulletEntity;
  engine::ProjectileId _rigidBody;
  engine::Vector3 _velocity;
};

void RegisterProjectileComponents(engine::ComponentTypes& types);

}  // namespace tamo
