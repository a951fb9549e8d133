#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace tamo {

// Every behaviour of type T that a device has created, in creation order; destroyed ones
// stay listed (the per-scene markers of the rooms keep such lists).
template <class T>
std::vector<engine::Ref<T>>& CreatedInstances(engine::Runtime& runtime) {
  struct Created {
    std::vector<engine::Ref<T>> list;
  };
  return runtime.GetServices().Get<Created>().list;
}

// The first live one whose scene is `sceneName` (by the name it keeps in `sceneOf`); one on
// its way out (destroyed this frame) no longer stands for its scene.
template <class T>
T* FirstLiveInScene(const std::vector<engine::Ref<T>>& created, std::string T::*sceneOf,
                    const std::string& sceneName) {
  for (const engine::Ref<T>& instance : created)
    if (T* live = instance.Get();
        live && !live->IsDestroying() && !live->Owner().IsDestroying() && live->*sceneOf == sceneName)
      return live;
  return nullptr;
}

}  // namespace tamo
