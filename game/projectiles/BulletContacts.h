#pragma once

#include <functional>

namespace tamo::engine {
class Collider;
struct Collision;
class Runtime;
}  // namespace tamo::engine

namespace tamo {

class Bullet;

// What a bullet's contacts do on one device (damage, kills, effects), set by the combat
// rules (BulletHits). Until they are set a bullet that meets something only stops at what is
// solid and lives out its lifetime.
struct BulletContacts {
  std::function<void(Bullet&, const engine::Collision&)> onEnter;
  std::function<void(Bullet&, const engine::Collision&)> onExit;
  std::function<void(Bullet&, engine::Collider&)> onTrigger;  // a trigger volume touched

  static BulletContacts& Of(engine::Runtime& runtime);
};

}  // namespace tamo
