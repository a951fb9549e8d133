/*
 * Gives a pooled object its timed and its direct way back to the pool. A hand-out's settings pick
 * a delay, one routine waits it out, and the return then goes through PoolManager, or destroys the
 * object when no pool takes it.
 */
#include "game/core/PooledObject.h"

#include "engine/core/Runtime.h"
#include "engine/routines/Routine.h"
#include "game/core/PoolManager.h"

namespace tamo {

namespace {

// Holds a weak reference across the wait, because the component may be gone when the delay ends.
engine::Routine ReturnAfter(engine::Ref<PooledObject> pooled, float seconds) {
  co_await engine::Seconds(seconds);
  if (PooledObject* object = pooled.Get()) object->ReturnPooledObjectBackToPool();
}

}  // namespace

void PooledObject::SetPoolSettings(const PoolObjectSettings& settings) {
  poolObjectSettings = settings;
  SetReturnToPoolTime(settings.timeBeforeReturningToPool);
}

void PooledObject::SetReturnToPoolTime(float setTo) {
  // With an override of 3, a requested 10 or even 0 still gives 3; without one, 0 schedules
  // nothing.
  returnBackToPoolTime = backToPoolTimeOverride > 0 ? backToPoolTimeOverride : setTo;
  _pendingReturn.Stop();  // one way back at a time: the latest hand-out's
  if (returnBackToPoolTime <= 0) return;
  engine::RoutineOptions options;
  options.boundTo = engine::ObjectRef(this);
  _pendingReturn =
      runtime().Routines().Start(ReturnAfter(engine::Ref<PooledObject>(this), returnBackToPoolTime), options);
}

void PooledObject::ReturnPooledObjectBackToPool() {
  engine::SceneObject& object = Owner();
  bool returned = false;
  if (PoolManager* pools = PoolManager::Instance(runtime())) {
    // The type string takes precedence; the template is tried only when that string is empty.
    if (!poolTypeString.empty())
      returned = pools->ReturnObjectToPool(poolTypeString, &object);
    else if (poolBaseTemplate.IsSet())
      returned = pools->ReturnObjectToPool(poolBaseTemplate, &object);
  }
  if (!returned) runtime().Destroy(&object);
}

void PooledObject::OnEnable() {
  if (backToPoolTimeOverride > 0) SetReturnToPoolTime(backToPoolTimeOverride);
}

void PooledObject::OnDisable() { _pendingReturn.Stop(); }

}  // namespace tamo
