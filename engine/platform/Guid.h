#pragma once

#include <random>
#include <string>

namespace tamo::engine {

// A random (version 4) GUID in its usual text form, lowercase, 8-4-4-4-12 hex digits.
// Drawn from the caller's source so a seeded runtime gives the same GUIDs every run.
std::string NewGuid(std::mt19937_64& rng);

}  // namespace tamo::engine
