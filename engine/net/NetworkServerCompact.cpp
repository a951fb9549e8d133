// The server's compact form: spawns and removals of objects made by the thousand, gathered per
// client over a frame and sent as one batch on the spawns' channel.
#include "engine/core/Runtime.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkServer.h"

namespace tamo::engine {

// Only template objects nobody owns: an owner or a local player needs the full spawn's flags,
// and a placed object is matched by its scene id.
std::optional<CompactPose> NetworkServer::CompactPoseOf(NetworkIdentity& identity) {
  if (identity.IsSceneObject() || identity.AssetId().empty() || identity.OwnerId()) return std::nullopt;
  for (NetworkBehaviour* behaviour : identity.Behaviours()) {
    if (!behaviour) continue;
    std::optional<GroundStart> start;
    _runtime.Guard([&] { start = behaviour->CompactStart(); });
    if (start) return CompactPose::From(start->position, start->rotation);
  }
  return std::nullopt;
}

bool NetworkServer::QueueCompactSpawn(NetworkIdentity& identity, NetworkConnection& connection) {
  if (!identity._compactPose || connection.PlayerIdentity() == &identity) return false;
  std::optional<std::uint32_t> index = connection._compact.IndexOf(identity.AssetId());
  if (!index) return false;
  const CompactPose& pose = *identity._compactPose;
  connection._compact.AddSpawn({identity.NetId(), *index, pose});
  SetSnapshotBaselines(identity, connection,
                       [&] { return SnapshotPose::From(pose.Position(), pose.Rotation()); });
  if (connection._compact.Bytes() >= kCompactBudget) FlushCompact(connection);
  return true;
}

bool NetworkServer::QueueCompactRemoval(NetworkIdentity& identity, NetworkConnection& connection) {
  // Spawned and removed within the frame: the client hears of neither.
  if (connection._compact.CancelSpawn(identity.NetId())) return true;
  if (!identity._compactPose) return false;
  connection._compact.AddRemoval(identity.NetId());
  if (connection._compact.Bytes() >= kCompactBudget) FlushCompact(connection);
  return true;
}

void NetworkServer::FlushCompact(NetworkConnection& connection) {
  if (connection._compact.Empty()) return;
  NetWriter message = EncodeMessage(connection._compact.Take(), &_runtime);
  SendTo(connection, message.Bytes(), Channel::ReliableOrdered);
}

}  // namespace tamo::engine
