#include "game/projectiles/BulletImpact.h"

#include "engine/core/Runtime.h"

namespace tamo {

void BulletImpact::ShowImpact(engine::Vector3 impactPosition, engine::Quaternion impactRotation,
                              ImpactType impactType) {
  ShowImpact(engine::Runtime::current(), impactPosition, impactRotation, impactType);
}

// The pooled impact objects come with the effects work; until then nothing is shown.
void BulletImpact::ShowImpact(engine::Runtime&, engine::Vector3, engine::Quaternion, ImpactType) {}

}  // namespace tamo
