/*
 * Publishes the pool in the device's instance slot when it awakes and withdraws it on destruction;
 * both Instance lookups read that slot.
 */
#include "game/projectiles/BulletImpactPool.h"

#include "engine/core/DeviceInstance.h"

namespace tamo {

BulletImpactPool* BulletImpactPool::Instance() { return engine::DeviceInstance<BulletImpactPool>::Get(); }

BulletImpactPool* BulletImpactPool::Instance(engine::Runtime& runtime) {
  return engine::DeviceInstance<BulletImpactPool>::Get(runtime);
}

void BulletImpactPool::Awake() {
  engine::DeviceInstance<BulletImpactPool>::Set(runtime(), this);
  // Runs after the registration, so Instance already finds the pool during the base set-up.
  PoolBase::Awake();
}

void BulletImpactPool::OnDestroy() { engine::DeviceInstance<BulletImpactPool>::Clear(runtime(), this); }

}  // namespace tamo
