#pragma once

#include "engine/core/Object.h"
#include "engine/scene/Component.h"

namespace tamo::engine {
class SceneObject;
class Transform;
}  // namespace tamo::engine

namespace tamo {

// A behaviour that keeps its transform and scene object at hand. The first call looks
// them up and keeps a weak handle; a later call looks them up again only if the kept
// object has gone. Camera followers and other per-frame movers derive from it.
class TamoBehaviour : public engine::Behaviour {
 public:
  // The behaviour's transform; valid for the current call only, like every raw pointer.
  engine::Transform& cachedTransform();
  // The behaviour's scene object.
  engine::SceneObject& cachedGameObject();

 private:
  engine::Ref<engine::SceneObject> _gameObject;
  engine::Transform* _Transform = nullptr;  // belongs to _gameObject; trusted only while it lives
};

}  // namespace tamo
