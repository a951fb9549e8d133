// What the client does with the messages the server sends.
#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkGuards.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkState.h"
#include "engine/net/NetworkTransform.h"
#include "engine/net/StatesBatch.h"

namespace tamo::engine {

// Only writes a warning: it changes no state and does not close the connection. Handlers use it as
// `return Drop(...)`, so a bad message ends there and the next one is handled as usual.
void NetworkClient::Drop(MessageKind kind, const std::string& reason) {
  _runtime.Log().Write(LogType::Warning, std::string("Dropped ") + MessageKindName(kind) +
                                             " message from the server: " + reason);
}

// The first byte names the kind and the rest is the body. This is the single point where bytes
// become calls to the handlers, each of which reads its own body and checks that it was read
// correctly.
void NetworkClient::HandleMessage(std::span<const std::uint8_t> bytes) {
  std::optional<MessageKind> kind = PeekKind(bytes);
  if (!kind) {
    _runtime.Log().Write(LogType::Warning, bytes.empty()
                                               ? std::string("Dropped an empty message from the server")
                                               : "Dropped a message of unknown kind " +
                                                     std::to_string(bytes[0]) + " from the server");
    return;
  }
  // PeekKind found a kind, so there is at least one byte to skip. A message of just that byte
  // gives the handler an empty reader.
  NetReader reader(bytes.subspan(1), &_runtime);
  // Until the welcome sets _connected, any other known kind is dropped here, so the remaining
  // handlers can rely on the client having been admitted.
  if (!_connected && *kind != MessageKind::Welcome)
    return Drop(*kind, "the server has not welcomed this client");
  switch (*kind) {
    case MessageKind::Welcome:
      HandleWelcome(reader);
      break;
    case MessageKind::NotReady:
      if (!NotReadyMessage{}.Serialize(reader) || !reader.ExpectEnd()) return Drop(*kind, reader.Error());
      _ready = false;
      break;
    case MessageKind::SceneChange:
      HandleSceneChange(reader);
      break;
    case MessageKind::Spawn:
      HandleSpawn(reader);
      break;
    case MessageKind::Destroy:
      HandleDestroy(reader);
      break;
    case MessageKind::State:
      HandleState(reader);
      break;
    case MessageKind::States:
      HandleStates(reader);
      break;
    case MessageKind::Snapshot:
      HandleSnapshot(reader);
      break;
    case MessageKind::CompactSpawns:
      HandleCompactSpawns(reader);
      break;
    // Nothing is invoked: the method is looked up only so that its name can be logged. The
    // arguments stay unread, which is why there is no ExpectEnd check here.
    case MessageKind::Command: {
      CallMessage call;
      if (!call.Serialize(reader)) return Drop(*kind, reader.Error());
      NetworkIdentity* identity = FindSpawned(call.netId);
      NetworkBehaviour* behaviour = identity ? identity->BehaviourAt(call.component) : nullptr;
      NetMethod* method = behaviour ? behaviour->FindMethod(call.method) : nullptr;
      if (!method) return Drop(*kind, "no such command on network id " + std::to_string(call.netId));
      LogCommandOnClient(_runtime.Log(), method->Name());
      break;
    }
    case MessageKind::Rpc:
    case MessageKind::TargetRpc:
      HandleCall(reader, *kind);
      break;
    case MessageKind::ServerTransform:
      HandleServerTransform(reader);
      break;
    default:
      Drop(*kind, "servers do not send this");
      break;
  }
}

void NetworkClient::HandleWelcome(NetReader& reader) {
  WelcomeMessage welcome;
  if (!welcome.Serialize(reader) || !reader.ExpectEnd()) return Drop(MessageKind::Welcome, reader.Error());
  // Checked before anything is assigned, so a second welcome neither changes _sceneFollows nor
  // runs onConnect again.
  if (_connected) return Drop(MessageKind::Welcome, "already welcomed");
  _connected = true;
  // Set before onConnect runs, so that AwaitingScene() already answers correctly inside the
  // callback.
  _sceneFollows = welcome.sceneFollows;
  // With onConnect set, getting ready is left to whoever set it. Without it the client readies
  // itself at once, unless a scene is still to come, since Ready() tells the server that the
  // scenes are loaded.
  if (onConnect)
    _runtime.Guard([&] { onConnect(); });
  else if (!_sceneFollows)
    Ready();
}

void NetworkClient::HandleSceneChange(NetReader& reader) {
  SceneChangeMessage change;
  if (!change.Serialize(reader) || !reader.ExpectEnd()) return Drop(MessageKind::SceneChange, reader.Error());
  // Both flags change before the notification, so onSceneChange sees a client that is not ready
  // and no longer waiting for the announced scene.
  _ready = false;
  _sceneFollows = false;
  if (onSceneChange) _runtime.Guard([&] { onSceneChange(change.sceneName, change.additive); });
  if (!_active) return;  // the notification left the server: no load for a session that is over
  if (!change.additive) _sceneObjects.clear();  // they go with the scenes being replaced
  // The load finishes later. The operation is kept in _loads, and IsLoadingScene() stays true
  // while that list has entries, so several additive changes can be pending at once.
  _loads.push_back(_runtime.Scenes().LoadSceneAsync(
      change.sceneName, change.additive ? LoadSceneMode::Additive : LoadSceneMode::Single));
  _lastLoaded = change.sceneName;
}

// A registered spawn handler takes precedence over the content template, and its null is final:
// there is no fallback to the template. The handler may also disconnect this client, so callers
// must look at _active before they use the object.
SceneObject* NetworkClient::MakeObject(const SpawnMessage& spawn) {
  if (auto it = _handlers.find(spawn.assetId); it != _handlers.end() && it->second.spawn)
    return it->second.spawn(spawn.assetId, spawn.position, spawn.rotation);
  const ContentTemplate* source = _runtime.Content().FindTemplateByAssetId(spawn.assetId);
  if (!source) return nullptr;
  return _runtime.Content().Instantiate(*source, nullptr, spawn.position, spawn.rotation);
}

// The identity comes from one of three places: an object already spawned under this id, which is
// updated in place, an object placed in a scene, or a new one from MakeObject. The member state
// that follows can only be read once the identity is known, so the end of the message is checked
// after ReadObjectState and not after Serialize.
void NetworkClient::HandleSpawn(NetReader& reader) {
  SpawnMessage spawn;
  if (!spawn.Serialize(reader)) return Drop(MessageKind::Spawn, reader.Error());
  NetworkIdentity* identity = FindSpawned(spawn.netId);
  bool made = false;
  if (!identity && spawn.sceneId != 0) {
    auto it = _sceneObjects.find(spawn.sceneId);
    // The entry may outlive its object. Get() then gives null, and the spawn is dropped just like
    // one with an unknown scene id.
    identity = it == _sceneObjects.end() ? nullptr : it->second.Get();
    if (!identity) return Drop(MessageKind::Spawn, "unknown scene id " + std::to_string(spawn.sceneId));
  } else if (!identity) {
    SceneObject* object = MakeObject(spawn);
    if (!object) return Drop(MessageKind::Spawn, "unknown asset id '" + spawn.assetId + "'");
    if (!_active) {
      // A spawn handler that left the server: the object belongs to no session now.
      _runtime.Destroy(object);
      return;
    }
    identity = object->GetComponent<NetworkIdentity>();
    if (!identity) identity = object->AddComponent<NetworkIdentity>();
    identity->assetId = spawn.assetId;
    // Marks the object as created by this call. If reading the state fails, only such an object is
    // destroyed; a scene object or one spawned earlier stays.
    made = true;
  }
  PendingChanges changes;
  if (!ReadObjectState(*identity, reader, true, changes) || !reader.ExpectEnd()) {
    // What was made for this spawn goes again; nothing else changed.
    if (made) _runtime.Destroy(&identity->Owner());
    return Drop(MessageKind::Spawn, reader.Error() + " (" + identity->Describe() + ")");
  }
  SceneObject& object = identity->Owner();
  if (identity->IsSceneObject()) {
    // Once spawned, the object no longer waits under its scene id. RemoveObject puts it back, so
    // that a later spawn can find it again.
    _sceneObjects.erase(identity->SceneId());
    object.GetTransform().SetPositionAndRotation(spawn.position, spawn.rotation);
  }
  object.GetTransform().SetLocalScale(spawn.scale);
  // The id, the flags and the _spawned entry are set before the pending changes run, so code
  // called from them can already find the object and see who owns it.
  identity->_netId = spawn.netId;
  identity->_isClient = true;
  identity->_hasAuthority = spawn.isOwner;
  identity->_isLocalPlayer = spawn.isLocalPlayer;
  _spawned[spawn.netId] = Ref<NetworkIdentity>(identity);
  for (auto& change : changes) _runtime.Guard(change);
  // Activated only after the state is in place, and before StartObjectOnClient. Scene objects
  // taken away by RemoveObject were deactivated and come back to life here.
  if (!object.ActiveSelf()) object.SetActive(true);
  StartObjectOnClient(*identity);
}

void NetworkClient::HandleDestroy(NetReader& reader) {
  DestroyMessage gone;
  if (!gone.Serialize(reader) || !reader.ExpectEnd()) return Drop(MessageKind::Destroy, reader.Error());
  NetworkIdentity* identity = FindSpawned(gone.netId);
  if (identity) return RemoveObject(*identity);
  if (!DroppedHere(gone.netId))
    return Drop(MessageKind::Destroy, "unknown network id " + std::to_string(gone.netId));
  // The server's removal has arrived, so the id no longer needs to be passed over quietly.
  ForgetDropped(gone.netId);
}

void NetworkClient::RemoveObject(NetworkIdentity& identity) {
  // Must come first, while the identity still has its network id and ownership flags for the code
  // that stops it.
  StopObjectOnClient(identity);
  // Erase before the id is cleared: for object 7, clearing first would look up key 0 and leave
  // entry 7 behind.
  _spawned.erase(identity.NetId());
  identity._netId = 0;
  identity._isClient = identity._hasAuthority = identity._isLocalPlayer = false;
  SceneObject& object = identity.Owner();
  // Scene objects are neither destroyed nor given to an unspawn handler. They are hidden and wait
  // under their scene id for the next spawn.
  if (identity.IsSceneObject()) {
    object.SetActive(false);
    _sceneObjects[identity.SceneId()] = Ref<NetworkIdentity>(&identity);
    return;
  }
  if (auto it = _handlers.find(identity.AssetId()); it != _handlers.end() && it->second.unspawn) {
    // A copy is called because the handler may unregister its own asset id, which would destroy
    // the stored function while it runs.
    UnspawnHandler unspawn = it->second.unspawn;
    _runtime.Guard([&] { unspawn(&object); });
    return;
  }
  _runtime.Destroy(&object);
}

void NetworkClient::HandleState(NetReader& reader) {
  StateMessage state;
  if (!state.Serialize(reader)) return Drop(MessageKind::State, reader.Error());
  ApplyState(state.netId, reader);
}

// Shared by State and States, so a bad part of a batch is also logged as a State message. The
// pending changes run only if the members were read and nothing is left over.
void NetworkClient::ApplyState(std::uint32_t netId, NetReader& reader) {
  NetworkIdentity* identity = FindSpawned(netId);
  if (!identity && DroppedHere(netId)) return;
  if (!identity) return Drop(MessageKind::State, "unknown network id " + std::to_string(netId));
  PendingChanges changes;
  if (!ReadObjectState(*identity, reader, false, changes) || !reader.ExpectEnd())
    return Drop(MessageKind::State, reader.Error() + " (" + identity->Describe() + ")");
  for (auto& change : changes) _runtime.Guard(change);
}

void NetworkClient::HandleStates(NetReader& reader) {
  // Read whole first: a batch whose framing is wrong applies nothing. Each object's part is
  // then applied on its own, as if it had come as a State message: one the client cannot
  // read is dropped and the others still apply.
  StatesBatch batch;
  if (!batch.Read(reader) || !reader.ExpectEnd()) return Drop(MessageKind::States, reader.Error());
  for (const StatesBatch::Entry& entry : batch.entries) {
    const std::vector<std::uint8_t>& body = batch.bodies[entry.written];
    // The object's members start at the tail offset within its body: with a body of 20 bytes and a
    // tail of 5, the part covers the last 15. Each part has its own reader, so an error in one
    // does not carry over to the next.
    NetReader part(std::span<const std::uint8_t>(body).subspan(batch.tails[entry.written]), &_runtime);
    ApplyState(entry.netId, part);
  }
}

void NetworkClient::HandleSnapshot(NetReader& reader) {
  SnapshotMessage snapshot;
  if (!snapshot.Serialize(reader) || !reader.ExpectEnd()) return Drop(MessageKind::Snapshot, reader.Error());
  // Moves are collected first and applied after the loop, so an entry that names a wrong component
  // drops the snapshot before any object has moved. The pointers refer to entries of the local
  // snapshot, which outlives this list.
  std::vector<std::pair<NetworkTransform*, const SnapshotEntry*>> moves;
  bool complete = true;
  for (const SnapshotEntry& entry : snapshot.entries) {
    NetworkIdentity* identity = FindSpawned(entry.netId);
    if (!identity) {
      // Its spawn is still on the way, or it is gone: not acknowledged, so the server sends it again.
      complete = false;
      continue;
    }
    auto* mover = dynamic_cast<NetworkTransform*>(identity->BehaviourAt(entry.component));
    if (!mover)
      return Drop(MessageKind::Snapshot,
                  identity->Describe() + " has no NetworkTransform at " + std::to_string(entry.component));
    moves.emplace_back(mover, &entry);
  }
  for (auto& [mover, entry] : moves) mover->OnSnapshotEntry(snapshot.time, *entry);
  // Known objects have moved by now even if others were missing: with ten entries and one unknown
  // id, nine are applied and no acknowledgement goes out.
  if (!complete) return;
  NetWriter ack = EncodeMessage(SnapshotAckMessage{snapshot.sequence}, &_runtime);
  SendToServer(ack.Bytes(), Channel::Unreliable);
}

void NetworkClient::HandleCall(NetReader& reader, MessageKind kind) {
  CallMessage call;
  // CallMessage serves commands and both kinds of call, so the expected kind is set before
  // reading.
  call.kind = kind;
  if (!call.Serialize(reader)) return Drop(kind, reader.Error());
  NetworkIdentity* identity = FindSpawned(call.netId);
  if (!identity && DroppedHere(call.netId)) return;
  if (!identity) return Drop(kind, "unknown network id " + std::to_string(call.netId));
  NetworkBehaviour* behaviour = identity->BehaviourAt(call.component);
  if (!behaviour)
    return Drop(kind, identity->Describe() + " has no networked behaviour " + std::to_string(call.component));
  NetMethod* method = behaviour->FindMethod(call.method);
  // The method's own kind must match the message, so an Rpc message cannot run a command or a
  // targeted call that happens to have the requested id.
  NetMethodKind wanted = kind == MessageKind::Rpc ? NetMethodKind::Rpc : NetMethodKind::TargetRpc;
  if (!method || method->Kind() != wanted)
    return Drop(kind, behaviour->Describe() + " has no such method " + std::to_string(call.method));
  // Invoke reads the arguments from the rest of the message; when it fails, the reader holds the
  // reason.
  if (!method->Invoke(reader)) Drop(kind, "arguments of " + method->Name() + ": " + reader.Error());
}

void NetworkClient::HandleServerTransform(NetReader& reader) {
  TransformMessage move;
  if (!move.Serialize(reader) || !reader.ExpectEnd())
    return Drop(MessageKind::ServerTransform, reader.Error());
  NetworkIdentity* identity = FindSpawned(move.netId);
  if (!identity) return;  // unreliable: a snapshot may outlive its object
  auto* mover = dynamic_cast<NetworkTransform*>(identity->BehaviourAt(move.component));
  if (!mover)
    return Drop(MessageKind::ServerTransform, identity->Describe() + " has no NetworkTransform there");
  mover->OnServerSnapshot(move);
}

void NetworkClient::SendCommand(NetworkBehaviour& behaviour, NetMethod& method, const NetWriter& args) {
  NetworkIdentity* identity = behaviour.Identity();
  // Without an identity there is no object to address the command to, so nothing is sent.
  if (!identity) return;
  NetWriter message = EncodeMethodCall(MessageKind::Command, *identity, behaviour, method, args);
  // Reliable and ordered, so commands reach the server in the order they were called, unlike the
  // snapshot acknowledgements, which may be lost.
  SendToServer(message.Bytes(), Channel::ReliableOrdered);
}

}  // namespace tamo::engine
