#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo {

class PlayParticles;

// The flash shown where a player's bullet hits something, on the device that asks: an
// object of BulletImpactPool that plays one of its effects and goes back when it ends.
class BulletImpact : public engine::Behaviour {
 public:
  enum class ImpactType : std::int32_t {
    HARD_SURFACE = 0,
    ENEMY = 1,
  };

  // Shows an impact of that kind at the place (of the runtime stepping on this thread, or
  // of the given one). Nothing shows without a pool, a free impact or a matching effect.
  static void ShowImpact(engine::Vector3 impactPosition, engine::Quaternion impactRotation,
                         ImpactType impactType);
  static void ShowImpact(engine::Runtime& runtime, engine::Vector3 impactPosition,
                         engine::Quaternion impactRotation, ImpactType impactType);

  // Plays the effect of that kind; the impact goes back to its pool when it has played.
  void ShowImpact(ImpactType impactType);
  // The effect for a kind: a random one of _enemyImpact for ENEMY, _hardSurface for
  // HARD_SURFACE, none otherwise.
  PlayParticles* GetParticleType(ImpactType impactType);
  // The end of the effect's playing.
  void OnHideParticle(engine::SceneObject* particleObject);

  engine::Ref<PlayParticles> _hardSurface;
  std::vector<engine::Ref<PlayParticles>> _enemyImpact;
  engine::Ref<PlayParticles> _tmpPlayParticle;
};

}  // namespace tamo
