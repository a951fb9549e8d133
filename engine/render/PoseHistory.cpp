/*
 * Keeps the last two poses of each key so that drawing can blend between them. BeginStep comes
 * first in a simulation step, then Record for each key, then Sample as often as frames need.
 */
#include "engine/render/PoseHistory.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tamo::engine {

void PoseHistory::BeginStep() {
  ++_step;
  // Forget whatever the last step did not record.
  std::erase_if(_entries, [this](const auto& item) { return item.second.step + 1 < _step; });
}

void PoseHistory::Record(std::uint64_t key, const Pose& pose) {
  auto [it, added] = _entries.try_emplace(key);
  Entry& entry = it->second;
  bool jumped = !added && (pose.position - entry.current.position).Magnitude() > teleportDistance;
  // With both poses equal, a new or teleported key appears in place instead of sliding there.
  entry.previous = added || jumped || entry.step + 1 < _step ? pose : entry.current;
  entry.current = pose;
  entry.step = _step;
}

bool PoseHistory::Sample(std::uint64_t key, float alpha, Pose& pose) const {
  auto found = _entries.find(key);
  if (found == _entries.end()) return false;
  const Entry& e = found->second;
  float t = std::clamp(alpha, 0.0f, 1.0f);
  pose.position = e.previous.position + (e.current.position - e.previous.position) * t;
  // The short way round.
  constexpr float pi = std::numbers::pi_v<float>;
  // From yaw 3.0 to -3.0 the difference is -6.0, which becomes about +0.28.
  float turn = std::remainder(e.current.yaw - e.previous.yaw, 2 * pi);
  pose.yaw = e.previous.yaw + turn * t;
  return true;
}

}  // namespace tamo::engine
