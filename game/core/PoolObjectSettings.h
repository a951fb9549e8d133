#pragma once

#include <functional>

#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/SceneObject.h"

namespace tamo {

// How one hand-out of a pooled object goes: when it appears, where, under which parent,
// and when it goes back by itself. The caller fills it; the pool stamps startTime.
struct PoolObjectSettings {
  float startTime = 0;       // game time of the hand-out
  float appearanceTime = 0;  // seconds before activation (0: the pool's next update)
  engine::Vector3 positionToSet;
  engine::Quaternion rotationToSet = engine::Quaternion::Identity();
  engine::Ref<engine::SceneObject> parentToSet;     // the new parent at activation, or none
  bool setLocalPositionAndRotation = false;         // the placement is local to parentToSet
  float timeBeforeReturningToPool = 0;              // seconds after activation; <= 0 never
  std::function<void()> actionToCallWhenActivated;  // once the object is active and placed
};

}  // namespace tamo
