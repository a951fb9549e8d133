#pragma once

#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/PhysicsIds.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"

namespace tamo::engine {

class PhysicsScene;
class Rigidbody;

// A shape of its object in the physics world, on the ground plane. It enters the world
// when enabled on an active object and leaves it when disabled or destroyed (its contacts
// then end). It moves with the nearest Rigidbody on its object or above it; without one
// it is a static body that follows its own transform (a wall, a trigger volume). Its
// collision layer is its object's layer (0..31) and its tag the object's tag; changes to
// either follow at the next physics step, and so do changes to its shape fields and its
// object's scale (the collider is rebuilt then, which ends and begins its contacts anew).
class Collider : public Behaviour {
 public:
  Vector3 center;          // in the object's own space, scaled with it
  bool isTrigger = false;  // reports overlaps (OnTriggerEnter/Exit) and never pushes

  bool IsInWorld() const { return !_collider.IsNull(); }
  ColliderId PhysicsCollider() const { return _collider; }
  // The body this collider moves with, null for a static collider.
  Rigidbody* AttachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // The shape in the object's frame, with its scale applied; offset and angle are filled
  // in by the physics scene.
  virtual ColliderDef Shape(Vector3 lossyScale) const = 0;

 private:
  friend class PhysicsScene;
  ColliderId _collider;
  BodyId _ownBody;  // the static body of a collider without a Rigidbody
  Ref<Rigidbody> _rigidbody;
  int _layer = 0;
  std::string _tag;
  Vector2 _syncedPosition;  // of a static collider: where body and transform last agreed
  float _syncedYaw = 0;
  std::vector<Ref<Collider>> _ignored;  // partners of IgnoreCollision, kept across rebuilds
  // What the world was given, to see changes by.
  ColliderDef _builtShape;
  Vector3 _builtCenter;
  bool _builtTrigger = false;
};

// A box; top-down only its x (width) and z (depth) count.
class BoxCollider : public Collider {
 public:
  Vector3 size = Vector3::One();

 protected:
  ColliderDef Shape(Vector3 lossyScale) const override;
};

// A sphere, seen from above as a circle of its radius.
class SphereCollider : public Collider {
 public:
  float radius = 0.5f;

 protected:
  ColliderDef Shape(Vector3 lossyScale) const override;
};

}  // namespace tamo::engine
