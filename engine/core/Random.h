#pragma once

#include <cstdint>
#include <random>

namespace tamo::engine {

// The device's seeded random source. Everything that draws random numbers takes them
// from here, so a run with the same seed and inputs repeats itself.
class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : _engine(seed) {}

  void Seed(std::uint64_t seed) { _engine.seed(seed); }
  // Uniform in [min, max] for floats (both ends may come up).
  float Range(float min, float max);
  // Uniform in [min, max) for ints; max <= min gives min.
  int Range(int min, int max);
  float Value() { return Range(0.f, 1.f); }
  std::uint64_t Next() { return _engine(); }
  std::mt19937_64& Engine() { return _engine; }

 private:
  std::mt19937_64 _engine;
};

}  // namespace tamo::engine
