/*
 * Packs a pose into 16-bit ground coordinates and a 16-bit heading where it fits, and otherwise
 * keeps the exact position or full rotation. The comparisons work on the packed values, so
 * sideways movement or turning that stays within one step counts as no change, while height is
 * compared exactly.
 */
#include "engine/net/SnapshotMessage.h"

#include <algorithm>
#include <cmath>

namespace tamo::engine {

namespace {

// Off the pure heading by more than this, a rotation goes in full.
constexpr float kTiltTolerance = 1e-4f;

// The clamp keeps the conversion within 16 bits. It would not stop a NaN, so From calls
// InsideExtent first.
std::uint16_t Quantise(float value) {
  double steps =
      std::round((static_cast<double>(value) + SnapshotPose::kWorldExtent) / SnapshotPose::kPositionStep);
  return static_cast<std::uint16_t>(std::clamp(steps, 0.0, 65535.0));
}

float Dequantise(std::uint16_t value) {
  return value * SnapshotPose::kPositionStep - SnapshotPose::kWorldExtent;
}

bool InsideExtent(float value) {
  return std::isfinite(value) && std::abs(value) <= SnapshotPose::kWorldExtent;
}

}  // namespace

SnapshotPose SnapshotPose::From(Vector3 position, Quaternion rotation) {
  SnapshotPose pose;
  if (InsideExtent(position.x) && InsideExtent(position.z)) {
    pose.x = Quantise(position.x);
    pose.z = Quantise(position.z);
    pose.y = position.y;
  } else {
    pose.exactPosition = true;
    pose.position = position;
  }
  Quaternion q = Quaternion::Normalize(rotation);
  if (std::abs(q.x) <= kTiltTolerance && std::abs(q.z) <= kTiltTolerance) {
    // Half a turn's angle sits in y and w: 0.707 and 0.707 give 2 * 45 = 90 degrees. The negated
    // quaternion, the same rotation, gives -270, which wraps to the same heading.
    double degrees =
        2 * std::atan2(static_cast<double>(q.y), static_cast<double>(q.w)) * (180.0 / 3.14159265358979323846);
    // The steps may be negative, and converting a negative double straight to an unsigned type is
    // undefined, hence the signed integer in between.
    double steps = std::round(degrees / kHeadingStep);
    // Whole turns wrap: -1 step is the last step of the turn.
    pose.heading = static_cast<std::uint16_t>(static_cast<std::int64_t>(steps) & 0xffff);
  } else {
    pose.fullRotation = true;
    pose.rotation = rotation;
  }
  return pose;
}

Vector3 SnapshotPose::Position() const {
  return exactPosition ? position : Vector3{Dequantise(x), y, Dequantise(z)};
}

Quaternion SnapshotPose::Rotation() const {
  return fullRotation ? rotation : Quaternion::AngleAxis(heading * kHeadingStep, Vector3::Up());
}

bool SnapshotPose::SamePosition(const SnapshotPose& other) const {
  // Poses stored in different forms count as changed, even at nearly the same place.
  if (exactPosition != other.exactPosition) return false;
  return exactPosition ? position == other.position : x == other.x && z == other.z && y == other.y;
}

bool SnapshotPose::SameRotation(const SnapshotPose& other) const {
  if (fullRotation != other.fullRotation) return false;
  return fullRotation ? rotation == other.rotation : heading == other.heading;
}

}  // namespace tamo::engine
