#pragma once

#include <optional>
#include <vector>

#include "engine/math/Vector3.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo::bots {

// What a bot sees of a bullet flying at it.
struct IncomingBullet {
  engine::Vector3 position;
  engine::Vector3 velocity;  // zero when this device does not know it
};

// Bullets closer than this make a bot step aside.
inline constexpr float DodgeRadius = 4;

// The ground direction (unit length, or zero) that takes a bot at `from` out of the way of
// the bullets: sideways off each one's line of flight, more the closer it is. Crude on
// purpose: a person sees a shot coming and steps aside, nothing more.
engine::Vector3 DodgeDirection(engine::Vector3 from, const std::vector<IncomingBullet>& bullets);

// The ground direction (unit length, or zero when there) of the first step from `from`
// towards `to` along the navigation mesh under `from`; straight at it where the mesh
// knows no way.
engine::Vector3 WayTowards(engine::Runtime& runtime, engine::Vector3 from, engine::Vector3 to);

// The flat unit direction of `v` (y dropped), or zero.
engine::Vector3 Flat(engine::Vector3 v);

}  // namespace tamo::bots
