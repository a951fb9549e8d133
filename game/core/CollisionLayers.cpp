/*
 * Turns off contact for each pair in kApart and leaves the settings of other pairs alone.
 */
#include "game/core/CollisionLayers.h"

#include "engine/physics/PhysicsScene.h"

namespace tamo::CollisionLayers {

void Install(engine::Runtime& runtime) {
  engine::PhysicsScene& physics = engine::PhysicsScene::Of(runtime);
  for (const Pair& pair : kApart) physics.IgnoreLayerCollision(pair.a, pair.b);
}

}  // namespace tamo::CollisionLayers
