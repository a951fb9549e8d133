#pragma once

#include <optional>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/PhysicsIds.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"

namespace tamo::engine {

class Collider;
class PhysicsScene;

// A physics body for its object: the colliders on the object and on its children (up to
// the next Rigidbody below) move with it. The body enters the world when the component is
// enabled on an active object and leaves it when disabled or destroyed; a collider with
// no Rigidbody above it is a static body of its own.
//
// Which body type to use, so that every contact the game needs happens (Box2D makes
// contacts only when one side is dynamic):
// - players and enemies, hopping ones included: dynamic (leave isKinematic off), with
//   fixedRotation and a high linearDamping; dynamic against dynamic makes player/enemy
//   contacts, and dynamic bodies are swept against static ones, so a hop never ends on
//   the far side of a wall;
// - walls, floors and trigger volumes ("MatchEndTrigger", "SceneChangeTrigger"): colliders
//   without a Rigidbody (static); every dynamic character touches them;
// - bullets: no body at all, but the projectile path (PhysicsScene::GetProjectiles), which
//   is many times cheaper; a bullet that must have a body is dynamic with `continuous` on,
//   so it never skips past a moving enemy (a kinematic one would pass through walls);
// - isKinematic only for things moved by script that must push dynamic bodies and touch
//   nothing else: two kinematic bodies, or a kinematic and a static one, never touch.
//
// The transform and the body follow each other once a frame, at the physics step: a
// transform moved by game code (a navigation agent, say) is carried to its new place
// through the world over that frame's steps, so walls stop it, and the body's place is
// written back after the steps. A move too long for the frame's steps is a teleport.
// Changes to the fields take effect at the next physics step (the body is made anew, with
// its velocity kept).
class Rigidbody : public Behaviour {
 public:
  bool isKinematic = false;
  float linearDamping = 0;  // per second; characters want about 10
  bool fixedRotation = false;  // keeps contacts from turning the body; its yaw follows the transform
  bool continuous = false;     // swept against moving bodies too, not only static ones

  BodyType Type() const { return isKinematic ? BodyType::Kinematic : BodyType::Dynamic; }
  bool IsInWorld() const { return !_body.IsNull(); }
  BodyId PhysicsBody() const { return _body; }

  // Ground-plane velocity in world units per second (y is ignored and reads 0). Set while
  // out of the world, it is the velocity the body enters with.
  Vector3 Velocity() const;
  void SetVelocity(Vector3 velocity);
  // Teleports body and transform at once; contacts are judged from there next step.
  void SetPosition(Vector3 position);
  void SetRotation(Quaternion rotation);
  // Carries the body to `position` through the world during the next frame that steps
  // physics, stopping at what it hits on the way (a dynamic body) or pushing it (kinematic).
  void MovePosition(Vector3 position);

  // The colliders moving with this body now.
  std::vector<Collider*> AttachedColliders() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsScene;
  BodyId _body;
  Vector3 _velocity;  // kept while out of the world
  std::optional<Vector2> _moveTarget;
  Vector2 _syncedPosition;  // where body and transform last agreed
  float _syncedYaw = 0;     // degrees
  std::vector<Ref<Collider>> _colliders;
  BodyDef _built;  // what the world was given, to see field changes by
};

}  // namespace tamo::engine
