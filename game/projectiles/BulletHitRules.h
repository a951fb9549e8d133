#pragma once

// The pieces the contact rules share between their files (BulletHits.cpp,
// PlayerBulletHits.cpp); not for use elsewhere.

#include <string_view>

namespace tamo::engine {
class Runtime;
class SceneObject;
}  // namespace tamo::engine

namespace tamo {

class Bullet;

namespace bullethits {

inline constexpr std::string_view kPlayerTag = "Player";
inline constexpr std::string_view kEnemyTag = "Enemy";

// What this device is in the match; a device without networking is neither.
bool IsServerDevice(engine::Runtime& runtime);
bool IsClientDevice(engine::Runtime& runtime);

// One of the impact sound sets, at the bullet's body, on this device only.
void PlayImpactSound(Bullet& bullet, const char* setName);

// Marks the bullet collided unless it goes on through things (piercing) or may still
// turn (ricochet).
void MarkCollidedUnlessPassing(Bullet& bullet);

// A player's bullet that touched an object that is not a player.
void PlayerBulletHit(Bullet& bullet, engine::SceneObject& touched);

}  // namespace bullethits
}  // namespace tamo
