#include "game/core/TamoBehaviour.h"

#include "engine/scene/SceneObject.h"

namespace tamo {

engine::SceneObject& TamoBehaviour::cachedGameObject() {
  engine::SceneObject* kept = _gameObject.Get();
  if (!kept) {
    kept = &Owner();
    _gameObject = kept;
    _Transform = &kept->GetTransform();
  }
  return *kept;
}

engine::Transform& TamoBehaviour::cachedTransform() {
  // The transform is part of its scene object, so it lives exactly as long as the kept one.
  if (!_gameObject.Get()) cachedGameObject();
  return *_Transform;
}

}  // namespace tamo
