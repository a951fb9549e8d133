/*
 * Runs the server's connection table, its incoming event queue and the send path to clients.
 * Receive first handles messages held during a scene load, then polls the transport; HandleEvent
 * adds a connection, removes one or passes its bytes on to HandleMessage. Closing a remote
 * connection takes two steps: Disconnect marks it and asks the transport to close it, and the
 * transport's later Disconnected event leads to RemoveConnection. The host's own client has a
 * connection but no transport behind it, so several methods treat it separately.
 */
#include "engine/net/NetworkServer.h"

#include "engine/core/Runtime.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkSceneObjects.h"
#include "engine/net/NetworkSession.h"
#include "engine/scene/SceneManager.h"

namespace tamo::engine {

NetworkServer::NetworkServer(Runtime& runtime, NetworkSession& session)
    : _runtime(runtime), _session(session) {}

// Shutdown returns at once when the server is not active, so an earlier explicit call is fine.
// When it is active, the runtime and the session must still be alive here.
NetworkServer::~NetworkServer() { Shutdown(); }

bool NetworkServer::Listen(std::unique_ptr<Transport> transport, const std::string& address,
                           std::string& error) {
  if (_active) {
    error = "the server is already running";
    return false;
  }
  if (!transport) {
    error = "no transport";
    return false;
  }
  // The transport is kept only after it listens. On failure it is destroyed with the parameter and
  // the server stays inactive, so Listen can be tried again with a new one.
  TransportResult result = transport->Listen(address);
  if (!result.Ok()) {
    error = result.error;
    _runtime.Log().Write(LogType::Error, "Server cannot listen at '" + address + "': " + error);
    return false;
  }
  _transport = std::move(transport);
  // Must be set before the OnSceneLoaded calls below, which do nothing while the server is
  // inactive.
  _active = true;
  _paused = false;
  _sceneListener = _runtime.Scenes().AddLoadedListener(
      [this](const Scene& scene, LoadSceneMode) { OnSceneLoaded(scene.id); });
  // The listener covers scenes loaded from now on; these calls cover what is already there.
  // Visiting a scene twice spawns nothing twice, since Assign returns an identity only once.
  OnSceneLoaded(_runtime.Scenes().KeptObjectsScene());
  for (const Scene& scene : _runtime.Scenes().LoadedScenes()) OnSceneLoaded(scene.id);
  return true;
}

void NetworkServer::Shutdown() {
  if (!_active) return;
  // The host's client leaves first, while the connections and spawned objects are still in place.
  if (_session.Client().IsLocal()) _session.Client().Disconnect();
  // Works on a copy, so the loop does not depend on _spawned staying unchanged while objects are
  // forgotten and destroyed. A reference whose object has gone in the meantime gives null and is
  // skipped.
  std::vector<Ref<NetworkIdentity>> spawned;
  for (auto& [netId, ref] : _spawned) spawned.push_back(ref);
  for (auto& ref : spawned) {
    NetworkIdentity* identity = ref.Get();
    if (!identity) continue;
    bool sceneObject = identity->IsSceneObject();
    Forget(*identity, true);
    // Objects made for the network go with it; scene objects stay with their scene.
    if (!sceneObject) _runtime.Destroy(&identity->Owner());
  }
  _spawned.clear();
  if (_transport) {
    _transport->Close();
    _transport->Service(_runtime.Clock().UnscaledTime());
    _transport.reset();
  }
  _connections.clear();
  _held.clear();
  _heldCount.clear();
  _runtime.Scenes().RemoveListener(_sceneListener);
  _sceneListener = 0;
  _active = false;
  _paused = false;
}

// Connections still waiting for their hello are left out. The pointers are good only until
// RemoveConnection or Shutdown drops the connection.
std::vector<NetworkConnection*> NetworkServer::Connections() const {
  std::vector<NetworkConnection*> admitted;
  for (auto& [id, connection] : _connections)
    if (connection->IsAuthenticated()) admitted.push_back(connection.get());
  return admitted;
}

std::vector<ConnectionId> NetworkServer::ConnectionIds() const {
  std::vector<ConnectionId> ids;
  for (auto& [id, connection] : _connections)
    if (connection->IsAuthenticated()) ids.push_back(id);
  return ids;
}

NetworkConnection* NetworkServer::FindConnection(ConnectionId id) const {
  auto it = _connections.find(id);
  return it == _connections.end() ? nullptr : it->second.get();
}

void NetworkServer::Disconnect(NetworkConnection& connection) {
  if (connection.IsLocal()) {
    _session.Client().Disconnect();
    return;
  }
  // From here SendTo ignores the connection. The object itself stays in the table until the event
  // arrives, so a caller's reference remains usable after this call.
  connection._closing = true;
  if (_transport) _transport->Disconnect(connection.Id());  // the Disconnected event removes it
}

NetworkConnection& NetworkServer::ConnectLocalClient() {
  auto connection = std::make_unique<NetworkConnection>(kLocalConnection, true, "localhost");
  // The host's client sends no hello, so it counts as admitted from the start.
  connection->_authenticated = true;
  NetworkConnection& local = *connection;
  _connections[kLocalConnection] = std::move(connection);
  if (onConnect) _runtime.Guard([&] { onConnect(local); });
  return local;
}

void NetworkServer::DisconnectLocalClient() { RemoveConnection(kLocalConnection); }

void NetworkServer::RemoveConnection(ConnectionId id) {
  NetworkConnection* connection = FindConnection(id);
  if (!connection) return;
  // The handler runs while the connection is still in the table, so it can use its id and owned
  // objects. A connection that was never admitted leaves without a notification.
  if (connection->IsAuthenticated()) {
    if (onDisconnect)
      _runtime.Guard([&] { onDisconnect(*connection); });
    else
      DestroyPlayerForConnection(*connection);
  }
  // Looked up again because the code run above may already have removed this connection.
  connection = FindConnection(id);
  if (!connection) return;
  WriteUnwrittenRefusals(*connection);
  // Only the server's own records are cleared; the client is leaving, so it is not told about each
  // object.
  for (auto& [netId, ref] : _spawned)
    if (NetworkIdentity* identity = ref.Get()) identity->_observers.erase(id);
  // Objects it still owns stay on the server without an owner.
  for (std::uint32_t netId : connection->_owned)
    if (NetworkIdentity* identity = FindSpawned(netId)) identity->_owner = {};
  _connections.erase(id);
}

void NetworkServer::SetClientReady(NetworkConnection& connection) {
  connection.isReady = true;
  RefreshObservers(connection);
}

void NetworkServer::SetClientNotReady(NetworkConnection& connection) {
  connection.isReady = false;
  // The client is not told object by object (the last argument is false); the single NotReady
  // message below stands for all of them.
  for (auto& [netId, ref] : _spawned)
    if (NetworkIdentity* identity = ref.Get()) RemoveObserver(*identity, connection, false);
  if (connection.IsLocal()) {
    _session.Client().OnSetNotReady();
    return;
  }
  NetWriter message = EncodeMessage(NotReadyMessage{});
  SendTo(connection, message.Bytes(), Channel::ReliableOrdered);
}

void NetworkServer::SetAllClientsNotReady() {
  for (NetworkConnection* connection : Connections()) SetClientNotReady(*connection);
}

void NetworkServer::SendSceneChange(const std::string& sceneName, bool additive) {
  for (NetworkConnection* connection : Connections()) SendSceneChange(*connection, sceneName, additive);
}

void NetworkServer::SendSceneChange(NetworkConnection& connection, const std::string& sceneName,
                                    bool additive) {
  if (connection.IsLocal()) return;  // the host's client shares the server's scenes
  SceneChangeMessage change;
  change.sceneName = sceneName;
  change.additive = additive;
  NetWriter message = EncodeMessage(change);
  SendTo(connection, message.Bytes(), Channel::ReliableOrdered);
}

void NetworkServer::ResumeMessageProcessing() { _paused = false; }

void NetworkServer::SendTo(NetworkConnection& connection, std::span<const std::uint8_t> bytes,
                           Channel channel) {
  // Silently ignores the host's client, which has no transport, and connections being closed, so
  // callers need not check for either.
  if (connection.IsLocal() || !_transport || connection._closing) return;
  // The compact batch waiting for the frame's end goes first: nothing sent after its objects
  // appeared may overtake them.
  if (channel == Channel::ReliableOrdered && !connection._compact.Empty()) {
    // Flushing can itself end in the connection being closed, hence the second check.
    FlushCompact(connection);
    if (connection._closing) return;
  }
  if (channel == Channel::ReliableOrdered && !AdmitReliableSend(connection, bytes.size())) return;
  SendResult result = _transport->Send(connection.Id(), channel, bytes);
  // An unknown connection is already gone from the transport, so there is nothing left to close or
  // report.
  if (result == SendResult::Sent || result == SendResult::UnknownConnection) return;
  // A lost unreliable message costs only a warning; the connection stays open.
  if (channel == Channel::Unreliable) {
    _runtime.Log().Write(LogType::Warning, "Could not send " + std::to_string(bytes.size()) + " bytes to " +
                                               connection.Describe() + ": " + SendResultName(result));
    return;
  }
  // Every reliable message builds on the ones before it (spawns, then changes): a client that
  // missed one would go on with state that no longer matches the server's.
  std::optional<MessageKind> kind = PeekKind(bytes);
  _runtime.Log().Write(LogType::Error, std::string("Could not send ") +
                                           (kind ? MessageKindName(*kind) : "a") + " message of " +
                                           std::to_string(bytes.size()) + " bytes to " +
                                           connection.Describe() + ": " + SendResultName(result) +
                                           "; the connection is closed");
  Disconnect(connection);
}

void NetworkServer::SendToObservers(NetworkIdentity& identity, std::span<const std::uint8_t> bytes,
                                    Channel channel, ConnectionId except) {
  // A failed send only marks the connection as closing. Its id leaves this set later, in
  // RemoveConnection, not in the middle of the loop.
  for (ConnectionId id : identity._observers) {
    if (id == except) continue;
    if (NetworkConnection* connection = FindConnection(id)) SendTo(*connection, bytes, channel);
  }
}

void NetworkServer::Receive() {
  if (!_transport) return;
  // Messages held while a scene loaded go first, in the order they came. Handling one may
  // pause again or shut the server down.
  while (_transport && !_paused && !_held.empty()) {
    // Taken out of the queue before it is handled, since handling may shut the server down and
    // clear the queue.
    TransportEvent event = std::move(_held.front());
    _held.pop_front();
    if (auto count = _heldCount.find(event.connection); count != _heldCount.end() && --count->second == 0)
      _heldCount.erase(count);
    HandleEvent(event);
  }
  if (!_transport) return;
  _transport->Service(_runtime.Clock().UnscaledTime());
  TransportEvent event;
  while (_transport && _transport->Poll(event)) {
    // Budgets are drawn on arrival, so messages held through a scene load count too.
    if (event.type == TransportEvent::Type::Data && !AdmitMessage(event)) continue;
    // The queue is checked as well as the pause: if one event pauses, a message is held and a
    // later event resumes, newer messages must still line up behind the held one. Connects and
    // disconnects are never held.
    if (event.type == TransportEvent::Type::Data && (_paused || !_held.empty()) &&
        !HandleWhilePaused(event)) {
      Hold(std::move(event));
      continue;
    }
    HandleEvent(event);
  }
  WriteDueRefusalCounts();
}

bool NetworkServer::HandleWhilePaused(const TransportEvent& event) const {
  // A connection that has not said hello can only send the hello, which needs no scene, and
  // it must not wait out its handshake time behind a long load.
  NetworkConnection* connection = FindConnection(event.connection);
  return !connection || !connection->IsAuthenticated();
}

void NetworkServer::Hold(TransportEvent event) {
  std::size_t& count = _heldCount[event.connection];
  // While paused, 4096 messages are queued; the 4097th raises the count to 4097 and closes the
  // connection, and later ones are dropped without another line.
  if (count >= kMaxHeldPerConnection) {
    if (count == kMaxHeldPerConnection) {
      ++count;  // said once; the Disconnected event clears the count
      if (NetworkConnection* connection = FindConnection(event.connection))
        CloseOverLimit(*connection, "more than " + std::to_string(kMaxHeldPerConnection) +
                                        " messages while the server loads a scene");
    }
    return;
  }
  ++count;
  _held.push_back(std::move(event));
}

void NetworkServer::HandleEvent(TransportEvent& event) {
  switch (event.type) {
    case TransportEvent::Type::Connected: {
      auto connection = std::make_unique<NetworkConnection>(event.connection, false,
                                                            _transport->RemoteAddress(event.connection));
      // The new connection is in the table but not admitted, so Connections() does not list it and
      // onConnect is not called here.
      OpenLimits(*connection);
      _connections[event.connection] = std::move(connection);
      break;
    }
    case TransportEvent::Type::Disconnected:
      RemoveConnection(event.connection);
      // A disconnect is handled even while paused, so it can overtake the connection's held
      // messages; they are discarded with it.
      std::erase_if(_held, [&](const TransportEvent& held) { return held.connection == event.connection; });
      _heldCount.erase(event.connection);
      break;
    case TransportEvent::Type::Data:
      HandleMessage(event.connection, event.bytes, event.channel);
      break;
  }
}

void NetworkServer::OnSceneLoaded(SceneId scene) {
  if (!_active) return;
  // The network id is checked for each object because the list was made before the first Spawn
  // ran.
  for (NetworkIdentity* identity : NetworkSceneObjects::Assign(_runtime, scene))
    if (identity->NetId() == 0) Spawn(&identity->Owner());
}

std::string NetworkConnection::Describe() const {
  if (_isLocal) return "the local client";
  // Without an address the text is just "connection 7"; otherwise the address follows in brackets.
  return "connection " + std::to_string(_id.value) + (_address.empty() ? "" : " (" + _address + ")");
}

}  // namespace tamo::engine
