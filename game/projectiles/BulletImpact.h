#pragma once

#include <cstdint>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo {

// The flash shown where a player's bullet hits something, on the device that asks.
class BulletImpact {
 public:
  enum class ImpactType : std::int32_t {
    HARD_SURFACE = 0,
    ENEMY = 1,
  };

  // Shows an impact of that kind at the place (of the runtime stepping on this thread, or
  // of the given one).
  static void ShowImpact(engine::Vector3 impactPosition, engine::Quaternion impactRotation, ImpactType impactType);
  static void ShowImpact(engine::Runtime& runtime, engine::Vector3 impactPosition,
                         engine::Quaternion impactRotation, ImpactType impactType);
};

}  // namespace tamo
