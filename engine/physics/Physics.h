#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/math/Math.h"
#include "engine/physics/PhysicsScene.h"

namespace tamo::engine {

class Collider;
class Runtime;

// Game code's way into the physics of the runtime stepping on this thread
// (Runtime::current()); calls naming colliders go to those colliders' own runtime. Layer
// masks are bit sets of layers; -1 means every layer.
class Physics {
 public:
  Physics() = delete;

  static PhysicsScene& Scene();
  static PhysicsScene& Scene(Runtime& runtime) { return PhysicsScene::Of(runtime); }

  // The colliders whose shapes reach within radius of center on the ground plane,
  // triggers included.
  static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask = -1);
  // The first collider along the ray within maxDistance; a collider holding the origin
  // is not hit.
  static std::optional<ColliderHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance = 1e6f,
                                            int layerMask = -1);

  // The pair stops touching (and its live contact ends) until un-ignored or either
  // collider leaves the world. False unless both are in the world.
  static bool IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
  static bool GetIgnoreCollision(Collider& a, Collider& b);

  // The layer collision matrix; every pair of layers touches until told otherwise.
  static bool IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
};

}  // namespace tamo::engine
