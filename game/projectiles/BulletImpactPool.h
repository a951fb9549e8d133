/*
 * Specialises the shared pool for BulletImpact and adds a per-device lookup, which the Awake and
 * OnDestroy overrides tie to the pool's lifetime.
 */
#pragma once

#include "engine/core/Object.h"
#include "game/core/PoolBase.h"
#include "game/projectiles/BulletImpact.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo {

// The device's stock of bullet impacts.
class BulletImpactPool : public PoolBase<BulletImpact> {
 public:
  static BulletImpactPool* Instance();
  static BulletImpactPool* Instance(engine::Runtime& runtime);

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace tamo
