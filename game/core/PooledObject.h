#pragma once

#include <optional>
#include <string>

#include "engine/content/AssetRef.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "game/core/PoolObjectSettings.h"

namespace tamo {

// On every object PoolManager hands out: which pool it belongs to, and its way back there.
// At most one timed return is pending at a time, and deactivating the object (which every
// return does) ends it, so an object that went back early never goes back a second time
// while it is out again.
class PooledObject : public engine::Behaviour {
 public:
  std::string poolTypeString;         // the named pool, or empty
  engine::AssetRef poolBaseTemplate;  // the template's pool, when there is no type string
  float backToPoolTimeOverride = 0;   // authored; > 0 replaces every requested return time
  float returnBackToPoolTime = 0;     // the return time in force
  std::optional<PoolObjectSettings> poolObjectSettings;

  virtual ~PooledObject() = default;
  // Keeps the hand-out's settings and starts its timed return.
  virtual void SetPoolSettings(const PoolObjectSettings& settings);
  // Goes back `setTo` seconds from now (or after the override); <= 0 never.
  virtual void SetReturnToPoolTime(float setTo);
  // Back to its pool; destroyed when there is no manager or no such pool.
  virtual void ReturnPooledObjectBackToPool();

  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::RoutineHandle _pendingReturn;
};

}  // namespace tamo
