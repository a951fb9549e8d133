#pragma once

// The moving objects of the traffic benchmarks: players and enemies with a NetworkTransform,
// each walking a circle of its own so that every heading changes every send tick (the worst
// case for the snapshots).
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkTransform.h"
#include "engine/scene/SceneObject.h"

namespace tamo::engine::wire {

inline constexpr const char* kMoverAsset = "cccccccccccccccccccccccccccccccc";
inline constexpr const char* kEnemyMoverAsset = "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee";

// The enemy templates' NetworkTransform (content/templates/Enemy_*.json); players keep the
// defaults (every send tick, 0.05 s).
inline void AsEnemyTemplate(NetworkTransform& mover) {
  mover.sendInterval = 0.1f;
  mover.interpolationDelay = 0.15f;
  mover.nearDistance = 14;
  mover.farSendInterval = 0.4f;
}

// `enemyRates`: an enemy goes at its template's rates; else at the players' (the form before).
inline SceneObject* MakeMover(Runtime& runtime, bool enemy, bool enemyRates) {
  SceneObject* object = runtime.CreateObject(enemy ? "Enemy" : "Player");
  object->AddComponent<NetworkIdentity>()->assetId = enemy ? kEnemyMoverAsset : kMoverAsset;
  auto* mover = object->AddComponent<NetworkTransform>();
  if (enemy && enemyRates) AsEnemyTemplate(*mover);
  return object;
}

// Mover i walks a circle of 2 to 9 m around a point of a 20 m grid at 4 m/s.
inline Vector3 CircleCentre(std::size_t i) {
  return {static_cast<float>(i % 20) - 10, 0, static_cast<float>(i / 20 % 20) - 10};
}

inline void WalkCircles(const std::vector<SceneObject*>& movers, double time) {
  for (std::size_t i = 0; i < movers.size(); ++i) {
    float radius = 2.f + static_cast<float>(i % 8);
    float angle = static_cast<float>(time) * 4 / radius + static_cast<float>(i);
    movers[i]->GetTransform().SetPositionAndRotation(
        CircleCentre(i) + Vector3{std::cos(angle), 0, std::sin(angle)} * radius,
        Quaternion::LookRotation({-std::sin(angle), 0, std::cos(angle)}));
  }
}

// The mover whose circle is nearest the middle of the crowd: the client's player, so that
// as many others as possible are near it (the dearest case for interest).
inline std::size_t MiddleMover(std::size_t count) {
  Vector3 sum{};
  for (std::size_t i = 0; i < count; ++i) sum = sum + CircleCentre(i);
  const Vector3 middle = sum * (1.f / static_cast<float>(count));
  std::size_t best = 0;
  for (std::size_t i = 1; i < count; ++i)
    if ((CircleCentre(i) - middle).Magnitude() < (CircleCentre(best) - middle).Magnitude()) best = i;
  return best;
}

}  // namespace tamo::engine::wire
