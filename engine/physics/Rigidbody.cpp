/*
 * Carries movement between a scene object and its physics body. While the body is in the world,
 * velocity is read from it and the setters write through to it; outside, the kept velocity and the
 * transform stand in. Teleports act at once, whereas MovePosition in the world only records a
 * target.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Runtime.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/SceneGround.h"

namespace tamo::engine {

using namespace scene_ground;

void Rigidbody::OnEnable() { PhysicsScene::Of(runtime()).Enter(*this); }

void Rigidbody::OnDisable() {
  if (PhysicsScene* scene = PhysicsScene::Find(runtime())) scene->Leave(*this);
}

Vector3 Rigidbody::Velocity() const {
  if (IsInWorld())
    if (PhysicsScene* scene = PhysicsScene::Find(runtime()))
      return FromGround(scene->World().GetVelocity(_body).value_or(Vector2{}));
  return {_velocity.x, 0, _velocity.z};
}

void Rigidbody::SetVelocity(Vector3 velocity) {
  _velocity = {velocity.x, 0, velocity.z};
  if (IsInWorld())
    if (PhysicsScene* scene = PhysicsScene::Find(runtime())) scene->World().SetVelocity(_body, ToGround(velocity));
}

void Rigidbody::SetPosition(Vector3 position) {
  // A pending MovePosition target would otherwise still pull the body away from the new place.
  _moveTarget.reset();
  GetTransform().SetPosition(position);
  // Records the new place as agreed, so the teleport is not mistaken for a transform move.
  _syncedPosition = ToGround(GetTransform().Position());
  if (IsInWorld())
    if (PhysicsScene* scene = PhysicsScene::Find(runtime())) scene->World().SetPosition(_body, ToGround(position));
}

void Rigidbody::SetRotation(Quaternion rotation) {
  GetTransform().SetRotation(rotation);
  // Only the heading reaches the body: yaw 90 becomes angle -pi/2, and tilt stays in the
  // transform.
  _syncedYaw = YawOf(GetTransform());
  if (IsInWorld())
    if (PhysicsScene* scene = PhysicsScene::Find(runtime()))
      scene->World().SetAngle(_body, AngleOfYaw(_syncedYaw));
}

void Rigidbody::MovePosition(Vector3 position) {
  if (IsInWorld())
    _moveTarget = ToGround(position);
  else
    GetTransform().SetPosition(position);
}

std::vector<Collider*> Rigidbody::AttachedColliders() const {
  std::vector<Collider*> found;
  for (const Ref<Collider>& ref : _colliders)
    if (Collider* collider = ref.Get()) found.push_back(collider);
  return found;
}

}  // namespace tamo::engine
