#pragma once

namespace tamo::engine {
class ComponentTypes;
}

namespace tamo {

// Names the local effects for content: "BulletImpact" (_hardSurface, _enemyImpact),
// "BulletImpactPool" and "BulletPool" (template, size, isExpandable), "PlayParticles"
// (assetContainer, particleRoot, showOnEnable, showOnDisable, destroyAfterPlay,
// disableOnFinish) and "SpriteEntitySpawner" (_mesh, _material).
void RegisterEffectComponents(engine::ComponentTypes& types);

}  // namespace tamo
