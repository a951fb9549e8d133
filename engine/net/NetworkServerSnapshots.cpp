// The server's snapshots: where the moving objects are, one message per client a send tick.
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Runtime.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkTransform.h"
#include "engine/net/SnapshotMessage.h"

namespace tamo::engine {

namespace {

// A snapshot past this many bytes is split, so that each fits one datagram and a lost one
// takes nothing else with it.
constexpr std::size_t kSnapshotBudget = 1200;

std::size_t EstimatedSize(const SnapshotEntry& entry) {
  std::size_t size = 3;  // id difference with flags, the extension byte and its component or teleports
  if (entry.hasPosition) size += entry.pose.exactPosition ? 12 : (entry.pose.y != 0 ? 8 : 4);
  if (entry.hasRotation) size += entry.pose.fullRotation ? 16 : 2;
  return size;
}

struct DueTransform {
  NetworkIdentity* identity;
  NetworkTransform* mover;
  std::uint8_t component;
  SnapshotPose pose;
};

}  // namespace

void NetworkServer::SendSnapshots(double now) {
  if (now - _lastSnapshot < snapshotInterval - 1e-9) return;
  _lastSnapshot = now;
  // Each transform is read once a tick, in network id order; which client gets it this tick
  // depends on its rate and how near that client's player is.
  std::vector<DueTransform> due;
  for (auto& [netId, ref] : _spawned) {
    NetworkIdentity* identity = ref.Get();
    if (!identity) continue;
    const auto& behaviours = identity->Behaviours();
    for (std::uint8_t i : identity->TransformIndices()) {
      auto* mover = static_cast<NetworkTransform*>(behaviours[i]);
      if (!mover) continue;
      Transform& transform = identity->Owner().GetTransform();
      due.push_back({identity, mover, i, SnapshotPose::From(transform.Position(), transform.Rotation())});
    }
  }
  if (due.empty()) return;
  const float tick = std::max(snapshotInterval, 1e-3f);
  for (auto& [id, connection] : _connections) {
    if (connection->IsLocal() || !connection->isReady || !connection->IsAuthenticated()) continue;
    SnapshotMessage snapshot;
    snapshot.time = now;
    connection->_snapshots.BeginTick();
    std::optional<Vector3> viewer;
    if (NetworkIdentity* player = connection->PlayerIdentity())
      viewer = player->Owner().GetTransform().Position();
    std::size_t size = 0;
    for (const DueTransform& item : due) {
      if (!item.identity->_observers.contains(id)) continue;
      // The owner's device moves the object itself.
      if (item.mover->clientAuthority && item.identity->OwnerId() == id) continue;
      const SnapshotHistory::Key key{item.identity->NetId(), item.component};
      const float interval = item.mover->SendIntervalFor(viewer ? &*viewer : nullptr);
      const auto ticks = static_cast<std::uint32_t>(std::max(1.f, std::round(interval / tick)));
      if (!connection->_snapshots.Due(key, ticks)) continue;
      std::optional<SnapshotEntry> entry =
          connection->_snapshots.EntryFor(key, item.pose, item.mover->Teleports(), ticks);
      if (!entry) continue;
      entry->far = interval > item.mover->sendInterval;
      entry->ticks = ticks;
      size += EstimatedSize(*entry);
      snapshot.entries.push_back(*entry);
      if (size >= kSnapshotBudget) {
        SendSnapshot(*connection, snapshot);
        size = 0;
      }
    }
    if (!snapshot.entries.empty()) SendSnapshot(*connection, snapshot);
  }
}

void NetworkServer::SendSnapshot(NetworkConnection& connection, SnapshotMessage& snapshot) {
  snapshot.sequence = connection._snapshots.Record(snapshot.entries);
  NetWriter message = EncodeMessage(snapshot, &_runtime);
  SendTo(connection, message.Bytes(), Channel::Unreliable);
  snapshot.entries.clear();
}

void NetworkServer::HandleSnapshotAck(NetworkConnection& connection, NetReader& reader) {
  SnapshotAckMessage ack;
  if (!ack.Serialize(reader) || !reader.ExpectEnd())
    return Drop(MessageKind::SnapshotAck, connection, reader.Error());
  // An acknowledgement of a snapshot the server no longer keeps (or never sent) changes nothing.
  connection._snapshots.Acknowledge(ack.sequence);
}

}  // namespace tamo::engine
