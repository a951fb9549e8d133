// The server's networked objects: spawning, observers, changes and destruction.
#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/net/NetworkState.h"
#include "engine/net/NetworkTransform.h"
#include "engine/net/StatesBatch.h"
#include "engine/scene/SceneManager.h"

namespace tamo::engine {

// Spawn gives an object its network id, enters it in _spawned and offers it to each connection;
// AddObserver then records the pair on both sides and sends or shows the object. Send, called
// repeatedly, gathers changed state into batches per client, and Forget undoes what Spawn and
// AddObserver recorded. The identity's _observers say who gets updates, while a connection's
// _known says which objects it must be told are gone. Callbacks may change these tables midway, so
// several loops walk copied ids and look each one up again.
bool NetworkServer::Spawn(SceneObject* object, NetworkConnection* owner) {
  if (!object) return false;
  if (!_active) {
    _runtime.Log().Write(LogType::Error, "Spawn of '" + object->Name() + "' without a running server");
    return false;
  }
  auto* identity = object->GetComponent<NetworkIdentity>();
  if (!identity) {
    _runtime.Log().Write(LogType::Error,
                         "Spawn of '" + object->Name() + "': the object has no NetworkIdentity");
    return false;
  }
  // A nonzero id means the object is already on the network. That counts as success, and nothing
  // below is run a second time.
  if (identity->NetId() != 0) return true;
  if (identity->AssetId().empty() && !identity->IsSceneObject()) {
    _runtime.Log().Write(LogType::Error,
                         "Spawn of " + identity->Describe() + ": it has neither an asset id nor a scene id");
    return false;
  }
  const auto& behaviours = identity->Behaviours();
  // SendSpawn and SendChanges mark behaviours by bits in a 64-bit mask, so a behaviour past the
  // 64th would have no bit.
  if (behaviours.size() > kMaxBehavioursPerObject) {
    _runtime.Log().Write(LogType::Error,
                         "Spawn of " + identity->Describe() + ": more than 64 networked behaviours");
    return false;
  }
  for (NetworkBehaviour* behaviour : behaviours) {
    if (!behaviour) continue;
    if (behaviour->Members().size() > NetworkBehaviour::kMaxMembers || behaviour->Methods().size() > 0xffff) {
      _runtime.Log().Write(LogType::Error, "Spawn of " + identity->Describe() + ": " +
                                               behaviour->ClassName() +
                                               " declares more than 64 replicated members");
      return false;
    }
  }
  if (!object->ActiveSelf()) object->SetActive(true);
  // Zero is kept to mean "not spawned", which the checks here and in Forget rely on.
  identity->_netId = _nextNetId++;
  identity->_isServer = true;
  identity->_owner = owner ? owner->Id() : ConnectionId{};
  // Has to come after the owner is set, because an owned object gets no compact pose. The stored
  // result later decides whether this object's spawns and removals may go in a batch.
  identity->_compactPose = CompactPoseOf(*identity);
  if (owner) owner->_owned.insert(identity->_netId);
  _spawned[identity->_netId] = Ref<NetworkIdentity>(identity);
  // OnStartServer may destroy the object. This reference then turns empty, which is tested before
  // the identity is touched again.
  Ref<NetworkIdentity> alive(identity);
  for (NetworkBehaviour* behaviour : behaviours)
    if (behaviour) _runtime.Guard([&] { behaviour->OnStartServer(); });
  if (!alive) return false;
  // Showing the object to the host's own client runs its client start-up, which may change
  // the connections or unspawn the object again: look both up afresh each time.
  for (ConnectionId id : ConnectionIds()) {
    NetworkConnection* connection = FindConnection(id);
    if (!alive || identity->NetId() == 0) return false;
    if (connection && CanObserve(*identity, *connection)) AddObserver(*identity, *connection);
  }
  // True means that the object is still on the network now, not merely that it was put there:
  // start-up code may have taken it off again.
  return alive && identity->NetId() != 0;
}

bool NetworkServer::AddPlayerForConnection(NetworkConnection& connection, SceneObject* player) {
  if (!player) return false;
  if (connection.PlayerIdentity()) {
    _runtime.Log().Write(LogType::Warning, connection.Describe() + " already has a player object");
    return false;
  }
  auto* identity = player->GetComponent<NetworkIdentity>();
  if (!identity) {
    _runtime.Log().Write(LogType::Error, "Player object '" + player->Name() + "' has no NetworkIdentity");
    return false;
  }
  // Set before spawning, because the spawn itself compares the object with the connection's player
  // to fill in isLocalPlayer and to keep it out of the compact batch. A failed spawn takes it
  // back.
  connection._player = Ref<NetworkIdentity>(identity);
  if (!Spawn(player, &connection)) {
    connection._player.Reset();
    return false;
  }
  return true;
}

void NetworkServer::Unspawn(SceneObject* object) {
  auto* identity = object ? object->GetComponent<NetworkIdentity>() : nullptr;
  // The object only leaves the network here; it stays in the scene, and since its id is back to
  // zero it can be spawned again.
  if (identity && identity->IsServer()) Forget(*identity, true);
}

void NetworkServer::Destroy(SceneObject* object, double delaySeconds) {
  if (!object) return;
  auto* identity = object->GetComponent<NetworkIdentity>();
  // With a delay the object goes at its time, and its destruction tells the clients then.
  if (identity && identity->IsServer() && delaySeconds <= 0) Forget(*identity, true);
  // After an immediate Forget the identity no longer counts as a server object, so
  // OnIdentityDestroyed does nothing further and clients are told once.
  _runtime.Destroy(object, delaySeconds);
}

void NetworkServer::DestroyPlayerForConnection(NetworkConnection& connection) {
  // Takes everything the connection owns, not just its player. The ids are copied because each
  // Destroy reaches Forget, which erases from _owned while this loop runs.
  std::vector<std::uint32_t> owned(connection._owned.begin(), connection._owned.end());
  for (std::uint32_t netId : owned)
    if (NetworkIdentity* identity = FindSpawned(netId)) Destroy(&identity->Owner());
  connection._player.Reset();
}

SceneObject* NetworkServer::InstantiateTemplate(const std::string& address, std::optional<Vector3> position,
                                                std::optional<Quaternion> rotation) {
  const ContentTemplate* source = _runtime.Content().LoadTemplate(address);
  if (!source) {
    _runtime.Log().Write(LogType::Error,
                         "Cannot instantiate '" + address + "': " + _runtime.Content().LastError());
    return nullptr;
  }
  SceneObject* object = _runtime.Content().Instantiate(*source, nullptr, position, rotation);
  if (!object) return nullptr;
  auto* identity = object->GetComponent<NetworkIdentity>();
  // A template without an identity is given one, so that the asset id has a place to go; Spawn
  // refuses an object that has neither an asset id nor a scene id.
  if (!identity) identity = object->AddComponent<NetworkIdentity>();
  identity->assetId = source->assetId;
  return object;
}

// Gives null both for an id that was never entered or has been removed, and for an entry whose
// object no longer exists.
NetworkIdentity* NetworkServer::FindSpawned(std::uint32_t netId) const {
  auto it = _spawned.find(netId);
  return it == _spawned.end() ? nullptr : it->second.Get();
}

// The ids are a copy, so a caller may go on looping while objects are added or removed, provided
// it looks each one up again with FindSpawned.
std::vector<std::uint32_t> NetworkServer::SpawnedIds() const {
  std::vector<std::uint32_t> ids;
  ids.reserve(_spawned.size());
  for (auto& [netId, ref] : _spawned) ids.push_back(netId);
  return ids;
}

std::vector<NetworkIdentity*> NetworkServer::SpawnedObjects() const {
  std::vector<NetworkIdentity*> objects;
  for (auto& [netId, ref] : _spawned)
    if (NetworkIdentity* identity = ref.Get()) objects.push_back(identity);
  return objects;
}

void NetworkServer::OnIdentityDestroyed(NetworkIdentity& identity) {
  // An object that was already forgotten fails this test, as does one whose id now leads to
  // something else, so removal runs once per spawn.
  if (identity.IsServer() && FindSpawned(identity.NetId()) == &identity) Forget(identity, true);
}

bool NetworkServer::CanObserve(NetworkIdentity& identity, const NetworkConnection& connection) const {
  if (!connection.isReady || !connection.IsAuthenticated()) return false;
  // The host's own client and objects made from templates are not tied to a scene. Only a placed
  // object, seen by a remote client, goes on to the scene checks.
  if (connection.IsLocal() || !identity.IsSceneObject()) return true;
  SceneId scene = identity.Owner().Scene();
  // Kept objects belong to no scene that a client would list as loaded, so they are let through
  // before the lookup by name.
  if (scene == _runtime.Scenes().KeptObjectsScene()) return true;
  const Scene* info = _runtime.Scenes().GetScene(scene);
  return info && connection._loadedScenes.contains(info->name);
}

void NetworkServer::AddObserver(NetworkIdentity& identity, NetworkConnection& connection) {
  // The insert fails for a connection that already observes the object, which keeps a client from
  // being sent the same spawn twice.
  if (!identity._observers.insert(connection.Id())) return;
  // Recorded before the object is shown: the host's start-up code may unspawn it at once, and
  // Forget must then find the entry.
  connection._known.insert(identity.NetId());
  if (connection.IsLocal())
    ShowToLocalClient(identity);
  else
    SendSpawn(identity, connection);
}

void NetworkServer::RemoveObserver(NetworkIdentity& identity, NetworkConnection& connection,
                                   bool tellClient) {
  identity._observers.erase(connection.Id());
  connection._snapshots.Forget(identity.NetId());
  // With tellClient false the _known entry stays behind, and the caller has to erase it, as
  // RefreshObservers does.
  if (tellClient && connection._known.erase(identity.NetId())) TellGone(identity, connection);
}

void NetworkServer::TellGone(NetworkIdentity& identity, NetworkConnection& connection) {
  // The host's own client uses the server's object itself and needs no message. For the others the
  // batch is tried first, which either cancels a spawn still waiting or queues a removal; a
  // DestroyMessage is the fallback.
  if (connection.IsLocal() || QueueCompactRemoval(identity, connection)) return;
  DestroyMessage gone;
  gone.netId = identity.NetId();
  NetWriter message = EncodeMessage(gone);
  SendTo(connection, message.Bytes(), Channel::ReliableOrdered);
}

void NetworkServer::RefreshObservers(NetworkConnection& connection) {
  // Copied out now, because the connection may be gone by the time the loop looks it up again.
  ConnectionId id = connection.Id();
  for (std::uint32_t netId : SpawnedIds()) {
    // The host's own client runs start-up code as it is shown objects; it may take objects
    // off the network or drop the connection meanwhile.
    NetworkIdentity* identity = FindSpawned(netId);
    // Comparing pointers shows whether the id still leads to this same connection. If it was
    // dropped midway, the remaining ids are skipped without touching it.
    if (!identity || FindConnection(id) != &connection) continue;
    bool can = CanObserve(*identity, connection);
    bool does = identity->_observers.contains(connection.Id());
    if (can && !does) AddObserver(*identity, connection);
    // A scene the client no longer has took the object with it there.
    if (!can && does) {
      RemoveObserver(*identity, connection, false);
      connection._known.erase(identity->NetId());
    }
  }
}

void NetworkServer::SendSpawn(NetworkIdentity& identity, NetworkConnection& connection) {
  // When the batch takes the spawn, it has set the snapshot baselines as well, so there is nothing
  // left to do here.
  if (QueueCompactSpawn(identity, connection)) return;
  SpawnMessage spawn;
  spawn.netId = identity.NetId();
  spawn.isOwner = identity.OwnerId() == connection.Id();
  spawn.isLocalPlayer = connection.PlayerIdentity() == &identity;
  // A placed object is found by its scene id, so its asset id is left out.
  spawn.assetId = identity.IsSceneObject() ? std::string{} : identity.AssetId();
  spawn.sceneId = identity.SceneId();
  Transform& transform = identity.Owner().GetTransform();
  spawn.position = transform.Position();
  spawn.rotation = transform.Rotation();
  spawn.scale = transform.LocalScale();
  NetWriter message = EncodeMessage(spawn, &_runtime);
  // One bit for each behaviour: three of them give (1 << 3) - 1 = 7, binary 111. Shifting a 64-bit
  // value by 64 is undefined in C++, so a full set of 64 takes the all-ones branch.
  std::uint64_t all = identity.Behaviours().size() >= 64
                          ? ~std::uint64_t{0}
                          : (std::uint64_t{1} << identity.Behaviours().size()) - 1;
  WriteObjectState(identity, message, true, all);
  SendTo(connection, message.Bytes(), Channel::ReliableOrdered);
  // The spawn carries the pose in full: snapshots start from it.
  SetSnapshotBaselines(identity, connection,
                       [&] { return SnapshotPose::From(spawn.position, spawn.rotation); });
}

void NetworkServer::SetSnapshotBaselines(NetworkIdentity& identity, NetworkConnection& connection,
                                         const std::function<SnapshotPose()>& poseOf) {
  // Most objects made by the thousand have no transform to follow: the pose is only worked
  // out for those that do.
  std::optional<SnapshotPose> pose;
  const auto& behaviours = identity.Behaviours();
  // The indices point into Behaviours, where a destroyed behaviour leaves a null slot, hence the
  // check on the next line.
  for (std::uint8_t i : identity.TransformIndices()) {
    if (!behaviours[i]) continue;
    if (!pose) pose = poseOf();
    connection._snapshots.SetBaseline({identity.NetId(), i}, *pose);
  }
}

void NetworkServer::ShowToLocalClient(NetworkIdentity& identity) {
  NetworkConnection* local = LocalConnection();
  // Server and host client share this one identity, so the client's flags are set on it directly,
  // and before the start-up code that may read them.
  identity._isClient = true;
  identity._hasAuthority = local && identity.OwnerId() == local->Id();
  identity._isLocalPlayer = local && local->PlayerIdentity() == &identity;
  _session.Client().StartObjectOnClient(identity);
}

void NetworkServer::Send() {
  if (!_active) return;
  double now = _runtime.Clock().UnscaledTime();
  // Compact batches go with the snapshots' ticks, gathering a few frames into fewer datagrams
  // (any reliable message sent meanwhile takes the waiting batch first, so nothing overtakes
  // it), and before the changes, which may be of the objects in them.
  if (now - _lastSnapshot >= snapshotInterval - 1e-9)
    for (auto& [id, connection] : _connections) FlushCompact(*connection);
  // Changes go out ahead of snapshots, and both use the same reading of the clock.
  SendChanges(now);
  SendSnapshots(now);
  if (_transport) _transport->Flush();
}

void NetworkServer::SendChanges(double now) {
  // Each changed object's delta is written once; every client then gets the deltas of the
  // objects it observes in one reliable message.
  std::vector<StateDelta> deltas;
  std::map<ConnectionId, std::vector<std::size_t>> batches;
  for (NetworkIdentity* identity : SpawnedObjects()) {
    const auto& behaviours = identity->Behaviours();
    std::uint64_t due = 0;
    for (std::size_t i = 0; i < behaviours.size() && i < 64; ++i) {
      if (!behaviours[i]) continue;  // destroyed while the object lives on
      NetworkBehaviour& behaviour = *behaviours[i];
      // The small allowance absorbs rounding: with an interval of 0.1, an elapsed 0.09999999999
      // still counts as due instead of waiting another frame.
      if (behaviour.DirtyBits() && now - behaviour.lastSyncTime >= behaviour.syncInterval - 1e-9)
        due |= std::uint64_t{1} << i;
    }
    if (!due) continue;
    // If nobody but the host's own client observes the object, no delta is written, yet its dirty
    // bits are still cleared below.
    bool remote = false;
    for (ConnectionId id : identity->_observers) remote = remote || id != kLocalConnection;
    if (remote) {
      StateDelta delta{identity->NetId(), NetWriter(&_runtime)};
      StateMessage{identity->NetId()}.Serialize(delta.bytes);
      // Notes where the header with the object's id ends and its state begins.
      delta.tail = delta.bytes.Size();
      WriteObjectState(*identity, delta.bytes, false, due);
      for (ConnectionId id : identity->_observers)
        if (id != kLocalConnection) batches[id].push_back(deltas.size());
      // Has to follow the loop above, which stores deltas.size() as the index this delta is about
      // to take.
      deltas.push_back(std::move(delta));
    }
    for (std::size_t i = 0; i < behaviours.size() && i < 64; ++i) {
      // Only behaviours that were due are cleared. One that is dirty but still inside its interval
      // keeps its bits for a later call.
      if (!(due & (std::uint64_t{1} << i)) || !behaviours[i]) continue;
      behaviours[i]->ClearDirty();
      behaviours[i]->lastSyncTime = now;
    }
  }
  for (auto& [id, indices] : batches) {
    NetworkConnection* connection = FindConnection(id);
    if (!connection) continue;
    // Batches stay well below the largest message: a burst of changes goes as several.
    std::size_t first = 0, bytes = 0;
    // Looks one delta ahead and sends when the next would not fit. With a budget of 1000 and sizes
    // 400, 500 and 300, the first two go together at 900 and the third goes alone. A delta larger
    // than the budget is not split: it goes in a message of its own.
    for (std::size_t i = 0; i < indices.size(); ++i) {
      bytes += deltas[indices[i]].bytes.Size();
      bool last = i + 1 == indices.size();
      if (!last && bytes + deltas[indices[i + 1]].bytes.Size() <= kStatesBudget) continue;
      SendStates(*connection, deltas, std::span(indices).subspan(first, i + 1 - first));
      first = i + 1;
      bytes = 0;
    }
  }
}

void NetworkServer::SendStates(NetworkConnection& connection, const std::vector<StateDelta>& deltas,
                               std::span<const std::size_t> indices) {
  NetWriter message(&_runtime);
  // A lone delta already holds a complete state message except for the kind byte, so it goes
  // without the batch form.
  if (indices.size() == 1) {
    std::uint8_t kind = static_cast<std::uint8_t>(MessageKind::State);
    message.Byte(kind);
    message.Append(deltas[indices[0]].bytes.Bytes());
  } else {
    std::uint8_t kind = static_cast<std::uint8_t>(MessageKind::States);
    message.Byte(kind);
    std::vector<const StateDelta*> batch;
    batch.reserve(indices.size());
    for (std::size_t index : indices) batch.push_back(&deltas[index]);
    WriteStatesBatch(message, batch);
  }
  SendTo(connection, message.Bytes(), Channel::ReliableOrdered);
}

void NetworkServer::Forget(NetworkIdentity& identity, bool tellClients) {
  std::uint32_t netId = identity.NetId();
  // Makes a second call harmless: the id is zero once an object has been forgotten, and before it
  // was ever spawned.
  if (netId == 0) return;
  // One pass over each connection's records; every client that was sent the object is told.
  for (auto& [id, connection] : _connections) {
    // The entry is erased whether or not clients are told, and its presence decides who is: a
    // connection that was never sent the object hears nothing.
    bool known = connection->_known.erase(netId) > 0;
    connection->_snapshots.Forget(netId);
    if (tellClients && known) TellGone(identity, *connection);
    if (!connection->_owned.empty()) connection->_owned.erase(netId);
    if (connection->_player.Get() == &identity) connection->_player.Reset();
  }
  // Once out of the table, the object is no longer found by id, so if a stop callback below
  // destroys it, OnIdentityDestroyed does not start a second removal.
  _spawned.erase(netId);
  if (identity._isClient) _session.Client().StopObjectOnClient(identity);
  for (NetworkBehaviour* behaviour : identity.Behaviours())
    if (behaviour) _runtime.Guard([&] { behaviour->OnStopServer(); });
  // The reset comes last, because TellGone reads the id and the stop callbacks run while the
  // object still has its id, owner and flags. Clearing all of it leaves the identity ready for
  // Spawn to give it a new id.
  identity._netId = 0;
  identity._isServer = false;
  identity._isClient = false;
  identity._isLocalPlayer = false;
  identity._hasAuthority = false;
  identity._clientStarted = false;
  identity._owner = {};
  identity._observers.clear();
  identity._compactPose.reset();
}

}  // namespace tamo::engine
