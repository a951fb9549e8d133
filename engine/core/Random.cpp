/*
 * Draws numbers between two bounds from one engine; an empty or reversed range gives min without a
 * draw, and the int form excludes max.
 */
#include "engine/core/Random.h"

namespace tamo::engine {

float Random::Range(float min, float max) {
  if (max <= min) return min;
  double unit = static_cast<double>(_engine() >> 11) / static_cast<double>((std::uint64_t{1} << 53) - 1);
  return static_cast<float>(min + (max - min) * unit);
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Widened to 64 bits before subtracting, because max - min can overflow an int.
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  return static_cast<int>(min + static_cast<std::int64_t>(_engine() % span));
}

}  // namespace tamo::engine
