#include "engine/net/CompactSpawnMessage.h"

#include "engine/net/SnapshotMessage.h"

namespace tamo::engine {

// The same grid as the snapshots', so an object that later moves starts from what they send.
std::optional<CompactPose> CompactPose::From(Vector3 position, Quaternion rotation) {
  SnapshotPose pose = SnapshotPose::From(position, rotation);
  if (pose.exactPosition || pose.fullRotation || pose.y != 0) return std::nullopt;
  return CompactPose{pose.x, pose.z, pose.heading};
}

Vector3 CompactPose::Position() const {
  SnapshotPose pose;
  pose.x = x;
  pose.z = z;
  return pose.Position();
}

Quaternion CompactPose::Rotation() const {
  SnapshotPose pose;
  pose.heading = heading;
  return pose.Rotation();
}

}  // namespace tamo::engine
