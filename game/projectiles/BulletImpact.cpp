/*
 * Shows the particle effect of a hit on an object borrowed from BulletImpactPool. The static call
 * places and activates the object, the member call picks an effect for the kind of hit and plays
 * it, and the effect's callback gives the object back through OnHideParticle.
 */
#include "game/projectiles/BulletImpact.h"

#include "engine/core/Runtime.h"
#include "game/projectiles/BulletImpactPool.h"
#include "game/projectiles/PlayParticles.h"

namespace tamo {

void BulletImpact::ShowImpact(engine::Vector3 impactPosition, engine::Quaternion impactRotation,
                              ImpactType impactType) {
  ShowImpact(engine::Runtime::current(), impactPosition, impactRotation, impactType);
}

void BulletImpact::ShowImpact(engine::Runtime& runtime, engine::Vector3 impactPosition,
                              engine::Quaternion impactRotation, ImpactType impactType) {
  BulletImpactPool* pool = BulletImpactPool::Instance(runtime);
  if (!pool) return;
  BulletImpact* impact = pool->Get();
  if (!impact) return;  // the stock is out and may not grow
  engine::SceneObject& object = impact->Owner();
  // Moved while the object is not yet switched on, so it does not start at the place of its last
  // hit.
  object.GetTransform().SetPositionAndRotation(impactPosition, impactRotation);
  object.SetActive(true);
  impact->ShowImpact(impactType);
}

void BulletImpact::ShowImpact(ImpactType impactType) {
  _tmpPlayParticle = GetParticleType(impactType);
  PlayParticles* effect = _tmpPlayParticle.Get();
  if (!effect) {
    // Nothing to play for this kind: straight back, or each such hit would keep an
    // impact out for good and drain the stock of the kinds that do play.
    if (BulletImpactPool* pool = BulletImpactPool::Instance(runtime())) pool->ReturnObject(this);
    return;
  }
  // The callback may run after this impact is gone; the Ref then gives null and the call is
  // skipped.
  engine::Ref<BulletImpact> self(this);
  effect->Play([self](engine::SceneObject* particleObject) {
    if (BulletImpact* impact = self.Get()) impact->OnHideParticle(particleObject);
  });
}

PlayParticles* BulletImpact::GetParticleType(ImpactType impactType) {
  switch (impactType) {
    case ImpactType::ENEMY:
      // An empty list has no index to draw. With three effects the draw is Range(0, 3), used as
      // index 0 to 2.
      if (_enemyImpact.empty()) return nullptr;
      return _enemyImpact[static_cast<size_t>(
                              runtime().Rng().Range(0, static_cast<int>(_enemyImpact.size())))]
          .Get();
    case ImpactType::HARD_SURFACE:
      return _hardSurface.Get();
  }
  return nullptr;
}

void BulletImpact::OnHideParticle(engine::SceneObject* particleObject) {
  BulletImpactPool* pool = BulletImpactPool::Instance(runtime());
  if (pool && particleObject) pool->ReturnObject(this);
}

}  // namespace tamo
