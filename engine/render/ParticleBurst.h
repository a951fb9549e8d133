#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"

namespace tamo::engine {

// A particle system as the screen shows it: a burst of sparks thrown out from where it
// plays, slowing, shrinking and fading over its duration. It is worked out from the time
// since the burst began, so nothing is simulated per frame and a burst looks the same on
// every frame rate; `seed` (the system and how often it was started) picks its directions.
struct ParticleBurst {
  Vector3 origin;
  double startTime = 0;
  float duration = 1;
  std::uint64_t seed = 0;

  static constexpr int Sparks = 8;

  struct Spark {
    Vector3 position;
    float size = 0;   // world units across
    float alpha = 0;  // 1 at the start, 0 at the end
  };
  // The sparks at game time `now`; none before the start or after the end.
  void SparksAt(double now, std::vector<Spark>& out) const;
};

}  // namespace tamo::engine
