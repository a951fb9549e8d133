/*
 * Enters colliders into the runtime's physics scene when enabled and takes them out when disabled,
 * and gives their scaled shapes on the ground plane, where z becomes the shape's y.
 */
#include "engine/physics/Colliders.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/physics/Rigidbody.h"

namespace tamo::engine {

Rigidbody* Collider::AttachedRigidbody() const { return _rigidbody.Get(); }

void Collider::OnEnable() { PhysicsScene::Of(runtime()).Enter(*this); }

void Collider::OnDisable() {
  if (PhysicsScene* scene = PhysicsScene::Find(runtime())) scene->Leave(*this);
}

ColliderDef BoxCollider::Shape(Vector3 lossyScale) const {
  ColliderDef def;
  def.shape = ShapeType::Box;
  // Half the scaled size, kept positive under a mirrored scale: size.x 2 at scale -3 gives 3.
  def.halfExtents = {std::abs(size.x * lossyScale.x) / 2, std::abs(size.z * lossyScale.z) / 2};
  return def;
}

ColliderDef SphereCollider::Shape(Vector3 lossyScale) const {
  ColliderDef def;
  def.shape = ShapeType::Circle;
  // The larger ground scale wins, so a circle stays a circle: radius 0.5 at scale (2, 9, 3) gives
  // 1.5.
  def.radius = std::abs(radius) * std::max(std::abs(lossyScale.x), std::abs(lossyScale.z));
  return def;
}

}  // namespace tamo::engine
