#pragma once

#include <array>

namespace tamo::engine {
class Runtime;
}

namespace tamo {

// The game's collision layers (the "layer" of objects in content) and the one table of
// which of them touch.
namespace CollisionLayers {

inline constexpr int Default = 0;  // floor, walls, cover, trigger volumes
inline constexpr int Player = 8;
inline constexpr int Enemy = 9;
inline constexpr int PlayerBullet = 10;
inline constexpr int EnemyBullet = 11;

struct Pair {
  int a;
  int b;
};

// The pairs that never touch; every other pair does. Bullets never hit bullets, and a
// bullet never meets its own side: a shot starts inside its shooter, and a contact there
// would only hold it up for a step before the hit rules let it fly on.
inline constexpr std::array<Pair, 5> kApart{{
    {PlayerBullet, PlayerBullet},
    {PlayerBullet, EnemyBullet},
    {EnemyBullet, EnemyBullet},
    {PlayerBullet, Player},
    {EnemyBullet, Enemy},
}};

// Sets the table into the device's physics.
void Install(engine::Runtime& runtime);

}  // namespace CollisionLayers
}  // namespace tamo
