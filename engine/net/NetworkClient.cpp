/*
 * Runs the client's side of a session in one of two modes. A remote client owns a transport, keeps
 * its own table of spawned objects and works through events in Receive; the host's local client
 * has no transport and uses the server's objects and direct calls instead. The flags _active,
 * _connected, _ready and _local gate the steps: connect first, then Ready, then AddPlayer.
 * Disconnect undoes either mode and may be called at any time.
 */
#include "engine/net/NetworkClient.h"

#include "engine/core/Runtime.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSceneObjects.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/net/NetworkState.h"

namespace tamo::engine {

NetworkClient::NetworkClient(Runtime& runtime, NetworkSession& session)
    : _runtime(runtime), _session(session) {}

NetworkClient::~NetworkClient() { Disconnect(); }

bool NetworkClient::Connect(std::unique_ptr<Transport> transport, const std::string& address,
                            std::string& error) {
  // The checks and the transport's own connect come before any member changes, so a failed attempt
  // leaves the client as it was.
  if (_active) {
    error = "the client is already running";
    return false;
  }
  if (!transport) {
    error = "no transport";
    return false;
  }
  TransportResult result = transport->Connect(address);
  if (!result.Ok()) {
    error = result.error;
    _runtime.Log().Write(LogType::Error, "Client cannot connect to '" + address + "': " + error);
    return false;
  }
  _transport = std::move(transport);
  _connection = result.connection;
  // Must be set before the PrepareSceneObjects calls below, which do nothing on an inactive
  // client.
  _active = true;
  _connected = false;
  _ready = false;
  _sceneFollows = false;
  _sceneListener = _runtime.Scenes().AddLoadedListener(
      [this](const Scene& scene, LoadSceneMode) { PrepareSceneObjects(scene.id); });
  // The listener reports only later loads, so scenes that are already present are prepared by
  // hand.
  PrepareSceneObjects(_runtime.Scenes().KeptObjectsScene());
  for (const Scene& scene : _runtime.Scenes().LoadedScenes()) PrepareSceneObjects(scene.id);
  return true;
}

bool NetworkClient::ConnectLocal() {
  NetworkServer& server = _session.Server();
  if (_active || !server.Active()) return false;
  // The flags are set before the server is told, so code it runs during that call already sees a
  // connected local client. Placed objects are not prepared, because the host shares the server's.
  _local = true;
  _active = true;
  _connected = true;
  _ready = false;
  server.ConnectLocalClient();
  if (onConnect) _runtime.Guard([&] { onConnect(); });
  return true;
}

void NetworkClient::Disconnect() {
  if (!_active) return;
  if (_local) {
    // Has to run while _local is still true: StopObjectOnClient clears the identity's client flags
    // only in that mode.
    for (NetworkIdentity* identity : _session.Server().SpawnedObjects()) StopObjectOnClient(*identity);
    _active = _connected = _ready = _local = false;
    _session.Server().DisconnectLocalClient();
    return;
  }
  if (_transport && _connection) {
    _transport->Disconnect(_connection);
    // Gives the transport one more turn to act on the disconnect before it is destroyed below.
    _transport->Service(_runtime.Clock().UnscaledTime());
  }
  // SpawnedObjects returns a separate vector, so changes to _spawned during removal do not disturb
  // this loop.
  for (NetworkIdentity* identity : SpawnedObjects()) RemoveObject(*identity);
  _spawned.clear();
  _compactTemplates.clear();
  _droppedHere.clear();
  _transport.reset();
  _connection = {};
  _loads.clear();
  // The listener captured this client's pointer and must not outlive it.
  _runtime.Scenes().RemoveListener(_sceneListener);
  _sceneListener = 0;
  _active = _connected = _ready = _sceneFollows = false;
}

void NetworkClient::Lost() {
  // Saved first because Disconnect clears the flag. A client that never got through reports
  // onError and then onDisconnect; one that was connected reports only onDisconnect.
  bool wasConnected = _connected;
  Disconnect();
  if (!wasConnected && onError) _runtime.Guard([&] { onError("could not connect to the server"); });
  if (onDisconnect) _runtime.Guard([&] { onDisconnect(); });
}

bool NetworkClient::Ready() {
  if (!_active || !_connected) {
    _runtime.Log().Write(LogType::Warning, "Ready needs a client connected to a server");
    return false;
  }
  ReadyMessage ready;
  for (const Scene& scene : _runtime.Scenes().LoadedScenes()) ready.loadedScenes.push_back(scene.name);
  // Scenes past the limit are left out of the report.
  if (ready.loadedScenes.size() > kMaxReportedScenes) ready.loadedScenes.resize(kMaxReportedScenes);
  // Set before sending, because on the host SendRequest runs the server's handler within the call.
  _ready = true;
  SendRequest(EncodeMessage(ready));
  return true;
}

bool NetworkClient::AddPlayer() {
  if (!_active || !_ready) {
    _runtime.Log().Write(LogType::Warning, "AddPlayer needs a ready client");
    return false;
  }
  SendRequest(EncodeMessage(AddPlayerMessage{}));
  return true;
}

void NetworkClient::RegisterSpawnHandler(const std::string& assetId, SpawnHandler spawn,
                                         UnspawnHandler unspawn) {
  _handlers[assetId] = {std::move(spawn), std::move(unspawn)};
}

void NetworkClient::UnregisterSpawnHandler(const std::string& assetId) { _handlers.erase(assetId); }

NetworkIdentity* NetworkClient::FindSpawned(std::uint32_t netId) const {
  if (_local) return _session.Server().FindSpawned(netId);
  auto it = _spawned.find(netId);
  // An entry can outlast its object, in which case the reference gives null, just as an unknown id
  // does.
  return it == _spawned.end() ? nullptr : it->second.Get();
}

std::vector<NetworkIdentity*> NetworkClient::SpawnedObjects() const {
  if (_local) return _session.Server().SpawnedObjects();
  std::vector<NetworkIdentity*> objects;
  for (auto& [netId, ref] : _spawned)
    if (NetworkIdentity* identity = ref.Get()) objects.push_back(identity);
  return objects;
}

NetworkIdentity* NetworkClient::LocalPlayer() const {
  if (_local) {
    NetworkConnection* local = _session.Server().LocalConnection();
    return local ? local->PlayerIdentity() : nullptr;
  }
  for (auto& [netId, ref] : _spawned)
    if (NetworkIdentity* identity = ref.Get(); identity && identity->IsLocalPlayer()) return identity;
  return nullptr;
}

void NetworkClient::Receive() {
  if (_transport) {
    _transport->Service(_runtime.Clock().UnscaledTime());
    // The loop tests _transport again on each pass because a Disconnected event leads through Lost
    // to Disconnect, which destroys the transport.
    TransportEvent event;
    while (_transport && _transport->Poll(event)) HandleEvent(event);
  }
  CheckLoads();
}

void NetworkClient::HandleEvent(TransportEvent& event) {
  switch (event.type) {
    case TransportEvent::Type::Connected: {
      // The transport being up is not yet a connected client: the hello goes out here and
      // _connected is left as it is.
      NetWriter hello = EncodeMessage(HelloMessage{});
      SendToServer(hello.Bytes(), Channel::ReliableOrdered);
      break;
    }
    case TransportEvent::Type::Disconnected:
      _runtime.Log().Write(LogType::Log,
                           std::string("Client lost the server: ") + DisconnectReasonName(event.reason));
      Lost();
      break;
    case TransportEvent::Type::Data:
      HandleMessage(event.bytes);
      break;
  }
}

void NetworkClient::CheckLoads() {
  if (_loads.empty()) return;
  for (auto& load : _loads)
    if (!load->IsDone()) return;
  // Cleared before the callback, so loads begun inside it are kept and a finished batch is
  // announced once. With onSceneChanged set, calling Ready is left to that handler; otherwise it
  // happens here unless the client is ready already.
  _loads.clear();
  if (onSceneChanged)
    _runtime.Guard([&] { onSceneChanged(_lastLoaded); });
  else if (!_ready)
    Ready();
}

void NetworkClient::Send() {
  if (_transport) _transport->Flush();
}

// The host's own client hands its requests to the server in the same call; a remote one
// sends them reliably.
void NetworkClient::SendRequest(const NetWriter& message) {
  if (_local)
    _session.Server().HandleMessage(NetworkServer::kLocalConnection, message.Bytes(),
                                    Channel::ReliableOrdered);
  else
    SendToServer(message.Bytes(), Channel::ReliableOrdered);
}

void NetworkClient::SendToServer(std::span<const std::uint8_t> bytes, Channel channel) {
  // Without a connection the message is dropped silently. A send that fails is logged but not
  // repeated.
  if (!_transport || !_connection) return;
  SendResult result = _transport->Send(_connection, channel, bytes);
  if (result != SendResult::Sent)
    _runtime.Log().Write(LogType::Warning, "Could not send " + std::to_string(bytes.size()) +
                                               " bytes to the server: " + SendResultName(result));
}

void NetworkClient::StartObjectOnClient(NetworkIdentity& identity) {
  if (identity._clientStarted) return;
  // Set before the hooks run, so a nested call for the same object returns at once.
  identity._clientStarted = true;
  // A hook may destroy the object, so this reference is tested before the identity is used for the
  // next round. The order is client, authority, local player.
  Ref<NetworkIdentity> alive(&identity);
  for (NetworkBehaviour* behaviour : identity.Behaviours())
    if (behaviour) _runtime.Guard([&] { behaviour->OnStartClient(); });
  if (alive && identity.HasAuthority())
    for (NetworkBehaviour* behaviour : identity.Behaviours())
      if (behaviour) _runtime.Guard([&] { behaviour->OnStartAuthority(); });
  if (alive && identity.IsLocalPlayer())
    for (NetworkBehaviour* behaviour : identity.Behaviours())
      if (behaviour) _runtime.Guard([&] { behaviour->OnStartLocalPlayer(); });
}

void NetworkClient::StopObjectOnClient(NetworkIdentity& identity) {
  if (!identity._clientStarted) return;
  identity._clientStarted = false;
  for (NetworkBehaviour* behaviour : identity.Behaviours())
    if (behaviour) _runtime.Guard([&] { behaviour->OnStopClient(); });
  // On the host the identity lives on as the server's object, so its client flags are reset by
  // hand. This comes after the hooks, which still see the old roles.
  if (_local) {
    identity._isClient = false;
    identity._hasAuthority = false;
    identity._isLocalPlayer = false;
  }
}

void NetworkClient::OnIdentityDestroyed(NetworkIdentity& identity) {
  if (_local) return;
  // Comparing the pointer as well as the id keeps another object now listed under that id from
  // being dropped.
  if (identity.NetId() != 0 && FindSpawned(identity.NetId()) == &identity) {
    StopObjectOnClient(identity);
    _spawned.erase(identity.NetId());
    // One entry makes way when the set is full, which bounds its size however many objects are
    // destroyed here.
    if (_droppedHere.size() >= kMaxDroppedHere) _droppedHere.erase(_droppedHere.begin());
    _droppedHere.insert(identity.NetId());
  }
  if (identity.IsSceneObject()) _sceneObjects.erase(identity.SceneId());
}

void NetworkClient::PrepareSceneObjects(SceneId scene) {
  // On the host the placed objects are the server's own, and switching them off would switch them
  // off there too.
  if (!_active || _local) return;
  for (NetworkIdentity* identity : NetworkSceneObjects::Assign(_runtime, scene)) {
    // A nonzero id means the object is already spawned, so it must stay as it is.
    if (identity->NetId() != 0) continue;
    // Placed objects wait, inactive, until the server spawns them.
    identity->Owner().SetActive(false);
    _sceneObjects[identity->SceneId()] = Ref<NetworkIdentity>(identity);
  }
}

}  // namespace tamo::engine
