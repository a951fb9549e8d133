#include "engine/render/ParticleBurst.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace tamo::engine {

namespace {

constexpr float kSpeed = 4;  // world units a second at the start
constexpr float kSparkSize = 0.35f;

// A well-mixed 64-bit hash (splitmix64's finaliser): neighbouring seeds look unrelated.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

float Unit(std::uint64_t bits) { return static_cast<float>(bits >> 40) / static_cast<float>(1u << 24); }

}  // namespace

void ParticleBurst::SparksAt(double now, std::vector<Spark>& out) const {
  if (!(duration > 0)) return;
  const auto t = static_cast<float>((now - startTime) / static_cast<double>(duration));
  if (!(t >= 0 && t <= 1)) return;
  // Thrown out fast, slowing to a stop at the end: distance grows as t(2 - t).
  const float travel = kSpeed * duration * t * (2 - t) / 2;
  for (int i = 0; i < Sparks; ++i) {
    const std::uint64_t bits = Mix(seed * Sparks + static_cast<std::uint64_t>(i));
    const float angle = (static_cast<float>(i) + Unit(bits)) * (2 * Mathf::PI / Sparks);
    const float reach = travel * (0.5f + 0.5f * Unit(Mix(bits)));
    out.push_back({{origin.x + std::sin(angle) * reach, origin.y, origin.z + std::cos(angle) * reach},
                   kSparkSize * (1 - 0.6f * t),
                   1 - t});
  }
}

}  // namespace tamo::engine
