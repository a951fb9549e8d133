#pragma once

#include <cstdint>
#include <unordered_map>

#include "engine/math/Vector3.h"

namespace tamo::engine {

// Where a drawn thing was at a simulation step: its position and its heading about the
// vertical axis (radians).
struct Pose {
  Vector3 position;
  float yaw = 0;
};

// The last two simulated poses of everything drawn, so a frame can draw between steps.
// After each step the simulation's poses are recorded; drawing asks for a pose at alpha
// (0 the step before, 1 the latest). Something new is drawn where it is (no sliding in
// from the origin), something that jumped far (a respawn, a teleport) is not smeared
// across the room, and something no longer recorded is forgotten.
class PoseHistory {
 public:
  // Moves further than this in one step are jumps, drawn at the new place.
  float teleportDistance = 4;

  // Starts a step's recording; what is not recorded before the next BeginStep is forgotten.
  void BeginStep();
  void Record(std::uint64_t key, const Pose& pose);
  // The pose at alpha between the last two steps; false for a key never recorded.
  bool Sample(std::uint64_t key, float alpha, Pose& pose) const;
  std::size_t Size() const { return _entries.size(); }

 private:
  struct Entry {
    Pose previous, current;
    std::uint64_t step = 0;
  };
  std::unordered_map<std::uint64_t, Entry> _entries;
  std::uint64_t _step = 0;
};

}  // namespace tamo::engine
