#pragma once

#include "game/core/PoolBase.h"
#include "game/projectiles/Bullet.h"

namespace tamo {

// A fixed stock of bullets: the plain pool over Bullet.
class BulletPool : public PoolBase<Bullet> {};

}  // namespace tamo
