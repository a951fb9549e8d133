/*
 * Hands bar and particle requests to functions that other parts of the game have stored in this
 * service. Each request goes through one guard, so enemies can call without knowing whether
 * anything is there to draw.
 */
#include "game/enemies/EnemyVisuals.h"

#include "engine/core/Runtime.h"

namespace tamo {
namespace {

template <class F, class... Args>
void Through(const engine::ObjectRef& owner, const F& call, Args&&... args) {
  // The owner is tested first because the function may use it. Calling an empty std::function
  // would throw.
  if (owner.IsAlive() && call) call(std::forward<Args>(args)...);
}

}  // namespace

EnemyVisuals& EnemyVisuals::Of(engine::Runtime& runtime) { return runtime.GetServices().Get<EnemyVisuals>(); }

void EnemyVisuals::SetUpBar(engine::SceneObject& bar, engine::Color foreground, engine::Color background,
                            bool showText, const std::string& text) const {
  Through(bars.owner, bars.setUp, bar, foreground, background, showText, text);
}
void EnemyVisuals::UpdateBar(engine::SceneObject& bar, float current, float max) const {
  Through(bars.owner, bars.updateVisuals, bar, current, max);
}
void EnemyVisuals::PlayShootParticle(engine::SceneObject& particle) const {
  Through(particles.owner, particles.playShoot, particle);
}
void EnemyVisuals::PlayDeathParticle(const engine::AssetRef& particle, engine::Vector3 position) const {
  Through(particles.owner, particles.playDeath, particle, position);
}

}  // namespace tamo
