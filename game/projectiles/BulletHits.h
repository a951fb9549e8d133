#pragma once

#include <functional>

#include "game/projectiles/BulletImpact.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo {

class Bullet;

// What a bullet does when it touches something, on every device that has it: the rules
// behind the device's BulletContacts. Only the server's handling changes the game (enemy
// health, kills, player damage); a client's shows the impact, plays the sound and removes
// its own copy. Cease fire lets every bullet pass through everything it touches.
void InstallBulletHits(engine::Runtime& runtime);

// The flash where a player's bullet is, on a device that is a client; nothing otherwise.
void ShowPlayerBulletImpactParticle(Bullet& bullet, BulletImpact::ImpactType impactType);

// Hears every impact the rules show on one device (a runtime service), for whoever wants
// to follow the hits without the effects: tests, a hit counter.
struct BulletImpactWatch {
  std::function<void(const Bullet&, BulletImpact::ImpactType)> onImpact;

  static BulletImpactWatch& Of(engine::Runtime& runtime);
};

}  // namespace tamo
