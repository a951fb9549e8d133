#pragma once

#include <functional>
#include <string>

#include "engine/content/AssetRef.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace tamo::engine {
class Runtime;
class SceneObject;
}  // namespace tamo::engine

namespace tamo {

// What an enemy shows beyond its own object: its health bar (filled by the interface
// work) and its particles (filled by the effects work). Each part names the object whose
// life bounds its calls; a part not filled, or whose owner is gone, is skipped without a
// message. One per device (a runtime service).
class EnemyVisuals {
 public:
  struct Bars {
    engine::ObjectRef owner;
    // The bar's look, once at initialization; `text` is the maximum health, no decimals.
    std::function<void(engine::SceneObject& bar, engine::Color foreground, engine::Color background,
                       bool showText, const std::string& text)>
        setUp;
    std::function<void(engine::SceneObject& bar, float current, float max)> updateVisuals;
  };
  struct Particles {
    engine::ObjectRef owner;
    // The muzzle flash of one shot.
    std::function<void(engine::SceneObject& particle)> playShoot;
    // The effect left where an enemy died; it removes itself when it has played.
    std::function<void(const engine::AssetRef& particle, engine::Vector3 position)> playDeath;
  };

  Bars bars;
  Particles particles;

  static EnemyVisuals& Of(engine::Runtime& runtime);

  void SetUpBar(engine::SceneObject& bar, engine::Color foreground, engine::Color background, bool showText,
                const std::string& text) const;
  void UpdateBar(engine::SceneObject& bar, float current, float max) const;
  void PlayShootParticle(engine::SceneObject& particle) const;
  void PlayDeathParticle(const engine::AssetRef& particle, engine::Vector3 position) const;
};

}  // namespace tamo
