/*
 * Squares the meeting condition into a quadratic in time, a·t² + b·t + c = 0, takes its earliest
 * non-negative root and moves the target along by that time.
 */
#include "game/player/LeadPrediction.h"

#include <algorithm>
#include <cmath>

namespace tamo {

float TimeToTravel(float shotSpeed, engine::Vector3 p, engine::Vector3 v) {
  const float speedSq = engine::Vector3::Dot(v, v);
  if (speedSq < 0.001f) return 0;
  const float a = speedSq - shotSpeed * shotSpeed;
  if (std::abs(a) < 0.001f) {
    // As fast as the shot: the quadratic is linear.
    const float t = engine::Vector3::Dot(p, p) / (-2.f * engine::Vector3::Dot(v, p));
    // A negative time means the meeting lies in the past, as for a target moving away.
    return std::max(t, 0.f);
  }
  const float b = 2.f * engine::Vector3::Dot(v, p);
  const float c = engine::Vector3::Dot(p, p);
  const float d = b * b - 4.f * a * c;
  if (d > 0) {
    const float root = std::sqrt(d);
    // With p = (8, 0, 0), v = (3, 0, 0) and shot speed 5: a = -16, b = 48, c = 64, root = 80, so
    // t1 = -1, t2 = 4 and 4 is returned.
    const float t1 = (-b + root) / (2.f * a);
    const float t2 = (-b - root) / (2.f * a);
    if (t1 > 0) return t2 > 0 ? std::min(t1, t2) : t1;
    return std::max(t2, 0.f);
  }
  if (d < 0) return 0;  // no meeting: aim where the target is
  // Here d is zero and both roots coincide at -b / 2a.
  return std::max(b / (-2.f * a), 0.f);
}

engine::Vector3 PredictivePos(engine::Vector3 shooterPosition, engine::Vector3 shooterVelocity,
                              float shotSpeed, engine::Vector3 targetPosition,
                              engine::Vector3 targetVelocity) {
  const engine::Vector3 relativePosition = targetPosition - shooterPosition;
  const engine::Vector3 relativeVelocity = targetVelocity - shooterVelocity;
  const float t = TimeToTravel(shotSpeed, relativePosition, relativeVelocity);
  return targetPosition + relativeVelocity * t;
}

}  // namespace tamo
