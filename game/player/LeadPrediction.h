#pragma once

#include "engine/math/Vector3.h"

namespace tamo {

// Where to aim so a shot meets a target that keeps its course: the earliest time t ≥ 0 with
// |p + v·t| = s·t for the target's position p and velocity v relative to the shooter and the
// shot's speed s, in 32-bit floats. 0 (aim at the target itself) when the target stands
// (|v|² < 0.001) or cannot be met; a target as fast as the shot is met where the one
// linear solution says.
float TimeToTravel(float shotSpeed, engine::Vector3 targetRelativePosition,
                   engine::Vector3 targetRelativeVelocity);

// The lead point: the target's position after TimeToTravel at its relative velocity.
engine::Vector3 PredictivePos(engine::Vector3 shooterPosition, engine::Vector3 shooterVelocity,
                              float shotSpeed, engine::Vector3 targetPosition,
                              engine::Vector3 targetVelocity);

}  // namespace tamo
