/*
 * Looks up the contact rules kept among a runtime's own services.
 */
#include "game/projectiles/BulletContacts.h"

#include "engine/core/Runtime.h"

namespace tamo {

BulletContacts& BulletContacts::Of(engine::Runtime& runtime) {
  return runtime.GetServices().Get<BulletContacts>();
}

}  // namespace tamo
