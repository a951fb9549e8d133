#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Projectiles.h"

namespace tamo::engine {

class Behaviour;
class Collider;
class Rigidbody;
class Runtime;
class SceneObject;

// A hit of a ray cast through the scene's colliders.
struct ColliderHit {
  Collider* collider = nullptr;  // valid for the current call only
  Vector3 point;
  Vector3 normal;
  float distance = 0;
};

// The physics of one runtime's scene objects: owns the PhysicsWorld and, once a frame at
// the physics place (after Start, before Update):
// 1. pushes transforms moved by game code to their bodies (static ones teleport, moving
//    ones are carried through the world over the frame's steps) and follows layer and
//    tag changes;
// 2. steps the world in fixed steps of game time (the remainder carries over to the
//    next frame; at most MaxSubSteps a frame, the excess of a long frame is dropped);
// 3. writes the moved bodies' places back to their transforms;
// 4. delivers the contacts of the frame to the behaviours of both objects, never while
//    Box2D is stepping. A contact whose collider (or object) has been destroyed meanwhile
//    reaches nobody on that side, and since the other side cannot be told what it
//    touched, nobody on the other side either; an object being destroyed gets no calls.
//
// Components register themselves; game code queries through Physics (Physics.h) or here.
// Contact sources added to World() deliver too when they name each side by the packed
// object id of its Collider component (ContactSide::colliderUserId).
//
// The scene's projectiles (GetProjectiles) step with its world and deliver through the same
// hooks, after the steps like every contact: a projectile's own scene object (its
// ProjectileDef::objectId, when it has one) hears OnCollisionEnter/Exit and
// OnTriggerEnter/Exit of the colliders it meets, with ownProjectile set; the collider's
// behaviours hear OnCollisionEnter/Exit with otherProjectile set and otherCollider null, so
// a pure-data bullet (an entity without a scene object) reaches them too. A trigger volume
// hears nothing of projectiles: its hook names a collider, which a projectile is not. A
// projectile destroyed, or whose object was destroyed, before its contact is delivered
// reaches nobody.
class PhysicsScene {
 public:
  PhysicsScene() = default;
  ~PhysicsScene();
  PhysicsScene(const PhysicsScene&) = delete;
  PhysicsScene& operator=(const PhysicsScene&) = delete;

  // The runtime's physics scene, made and hooked into its frame on first use.
  static PhysicsScene& Of(Runtime& runtime);
  // The runtime's physics scene if it was made, else null.
  static PhysicsScene* Find(Runtime& runtime);

  PhysicsWorld& World() { return *_world; }
  const PhysicsWorld& World() const { return *_world; }
  Projectiles& GetProjectiles() { return *_projectiles; }
  const Projectiles& GetProjectiles() const { return *_projectiles; }

  float FixedStep() const { return _fixedStep; }
  bool SetFixedStep(float seconds);  // false unless finite and above 0
  int MaxSubSteps() const { return _maxSubSteps; }
  void SetMaxSubSteps(int steps) { _maxSubSteps = steps < 1 ? 1 : steps; }

  // Queries see the world as the last step left it, plus colliders added or removed since.
  std::vector<Collider*> OverlapSphere(Vector3 center, float radius,
                                       std::uint32_t layerMask = kAllLayers) const;
  std::optional<ColliderHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                     std::uint32_t layerMask = kAllLayers) const;

  // Keeps the pair from touching while both stay in the world; switching either off ends
  // the ignoring. False unless both colliders are in this world.
  bool IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
  bool IsCollisionIgnored(Collider& a, Collider& b) const;
  bool IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool IsLayerCollisionIgnored(int layerA, int layerB) const;

  // The frame's physics: sync, step, write back, deliver. The frame hook calls it.
  void Advance(float deltaTime);

  // The small number the world carries for a tag name ("Untagged" is 0).
  std::uint16_t TagNumber(const std::string& tag);

  // --- for the components --------------------------------------------------------------
  void Enter(Rigidbody& body);
  void Leave(Rigidbody& body);
  void Enter(Collider& collider);
  void Leave(Collider& collider);

 private:
  void Attach(Runtime& runtime);
  Rigidbody* BodyFor(const Collider& collider) const;
  void Build(Collider& collider);
  void Unbuild(Collider& collider);
  void ForgetIgnores(Collider& collider);
  bool FieldsChanged(const Collider& collider) const;
  bool FieldsChanged(const Rigidbody& rigidbody) const;
  void RebuildChangedBodies();
  Collider* Resolve(std::uint64_t colliderUserId) const;
  void SyncColliders();
  void Deliver(const std::vector<ContactEvent>& events);
  void DeliverOne(const ContactEvent& event, Collider& own, Collider& other, bool ownIsA);
  void DeliverProjectileContact(const ContactEvent& event);
  // The behaviours that hear a contact of the object, while each still can.
  static void AddListeners(SceneObject& object, std::vector<Ref<Behaviour>>& out);
  static bool Hears(const Behaviour* behaviour);

  Runtime* _runtime = nullptr;
  int _hookId = 0;
  std::unique_ptr<PhysicsWorld> _world;       // made with the runtime's log when attached
  std::unique_ptr<Projectiles> _projectiles;  // stepped by _world, so declared after it
  float _fixedStep = 1.0f / 60.0f;
  int _maxSubSteps = 8;
  double _accumulator = 0;
  std::vector<Ref<Rigidbody>> _bodies;    // in the world, in order of entry
  std::vector<Ref<Collider>> _colliders;  // in the world, in order of entry
  std::map<std::string, std::uint16_t, std::less<>> _tags;
};

}  // namespace tamo::engine
