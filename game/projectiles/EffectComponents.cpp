/*
 * Ties the names that content uses for the effect components to the C++ types and member pointers
 * behind them. The quoted strings are the contract with content: a member can be renamed freely,
 * but content that uses an old string no longer matches once the string changes.
 */
#include "game/projectiles/EffectComponents.h"

#include "engine/content/ComponentTypes.h"
#include "game/projectiles/BulletImpact.h"
#include "game/projectiles/BulletImpactPool.h"
#include "game/projectiles/BulletPool.h"
#include "game/projectiles/PlayParticles.h"
#include "game/projectiles/SpriteEntitySpawner.h"

namespace tamo {

void RegisterEffectComponents(engine::ComponentTypes& types) {
  // The impact's _tmpPlayParticle is left out, so content cannot set it through this table.
  types.Register<BulletImpact>("BulletImpact")
      .Field("_hardSurface", &BulletImpact::_hardSurface)
      .Field("_enemyImpact", &BulletImpact::_enemyImpact);
  auto impactPool = types.Register<BulletImpactPool>("BulletImpactPool");
  // Neither pool class declares RegisterFields; both inherit it from PoolBase, so a field added
  // there reaches both registrations.
  BulletImpactPool::RegisterFields(impactPool);
  auto bulletPool = types.Register<BulletPool>("BulletPool");
  BulletPool::RegisterFields(bulletPool);
  types.Register<PlayParticles>("PlayParticles")
      .Field("assetContainer", &PlayParticles::assetContainer)
      .Field("particleRoot", &PlayParticles::particleRoot)
      .Field("showOnEnable", &PlayParticles::showOnEnable)
      .Field("showOnDisable", &PlayParticles::showOnDisable)
      .Field("destroyAfterPlay", &PlayParticles::destroyAfterPlay)
      .Field("disableOnFinish", &PlayParticles::disableOnFinish);
  types.Register<SpriteEntitySpawner>("SpriteEntitySpawner")
      .Field("_mesh", &SpriteEntitySpawner::_mesh)
      .Field("_material", &SpriteEntitySpawner::_material);
}

}  // namespace tamo
