/*
 * Forwards static physics calls to a PhysicsScene. Queries and layer rules use the scene of the
 * current runtime, while calls that name a pair of colliders use the scene of the colliders' own
 * runtime.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Runtime.h"
#include "engine/physics/Colliders.h"

namespace tamo::engine {

namespace {
// The cast keeps the bits, so -1 becomes 0xFFFFFFFF and selects all 32 layers.
std::uint32_t Mask(int layerMask) { return static_cast<std::uint32_t>(layerMask); }
}  // namespace

PhysicsScene& Physics::Scene() { return PhysicsScene::Of(Runtime::current()); }

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask) {
  return Scene().OverlapSphere(center, radius, Mask(layerMask));
}

std::optional<ColliderHit> Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask) {
  return Scene().Raycast(origin, direction, maxDistance, Mask(layerMask));
}

bool Physics::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  // Two null registries compare equal, so the second test is needed to stop such a pair before
  // runtime() is asked for.
  if (a.Registry() != b.Registry() || !a.Registry()) return false;
  return PhysicsScene::Of(a.runtime()).IgnoreCollision(a, b, ignore);
}

bool Physics::GetIgnoreCollision(Collider& a, Collider& b) {
  if (a.Registry() != b.Registry() || !a.Registry()) return false;
  return PhysicsScene::Of(a.runtime()).IsCollisionIgnored(a, b);
}

bool Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  return Scene().IgnoreLayerCollision(layerA, layerB, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) { return Scene().IsLayerCollisionIgnored(layerA, layerB); }

}  // namespace tamo::engine
