#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/NetMessages.h"
#include "engine/net/NetworkConnection.h"
#include "engine/net/StatesBatch.h"
#include "engine/net/transport/Transport.h"
#include "engine/scene/SceneObject.h"

namespace tamo::engine {

class NetMethod;
class NetworkBehaviour;
class NetworkIdentity;
class NetworkSession;
class Runtime;
struct SnapshotMessage;
struct SnapshotPose;

// The server side of one device: takes connections, admits those that say hello with our
// protocol version, spawns networked objects to the ready connections that observe them,
// sends their changes at each behaviour's rate, and runs the commands their owners send.
class NetworkServer {
 public:
  // The host's own client; no transport connection has this id.
  static constexpr ConnectionId kLocalConnection{0xffffffffu};

  NetworkServer(Runtime& runtime, NetworkSession& session);
  ~NetworkServer();
  NetworkServer(const NetworkServer&) = delete;
  NetworkServer& operator=(const NetworkServer&) = delete;

  // Starts serving on the transport at the address; the objects already placed in loaded
  // scenes are spawned. False with a message when the transport cannot listen.
  bool Listen(std::unique_ptr<Transport> transport, const std::string& address, std::string& error);
  // Closes every connection and unspawns every object (the objects stay on this device).
  void Shutdown();
  bool Active() const { return _active; }
  Transport* GetTransport() const { return _transport.get(); }

  // --- connections -----------------------------------------------------------------
  // Admitted connections, the host's own client included, in id order.
  std::vector<NetworkConnection*> Connections() const;
  NetworkConnection* FindConnection(ConnectionId id) const;
  // The ids of the admitted connections: for loops that run code which may add or drop some.
  std::vector<ConnectionId> ConnectionIds() const;
  NetworkConnection* LocalConnection() const { return FindConnection(kLocalConnection); }
  // Closes the connection; nothing more is read from it or sent to it meanwhile.
  void Disconnect(NetworkConnection& connection);

  // What each client may send and be sent (set before Listen); one over a limit is closed
  // with an error line.
  ConnectionLimits limits;
  // Reports something the connection sent that was refused: an error line, at most
  // limits.refusalLinesPerSecond a second for one connection; beyond that they are counted
  // and the count is written once the second is over. The line carries no outside text
  // unless it went through OutsideText.
  void Refuse(NetworkConnection& connection, std::string line);

  // Starts sending the client the objects it may observe (with the scenes it reported).
  void SetClientReady(NetworkConnection& connection);
  // Stops sending objects to the client and tells it so; it readies again after loading.
  void SetClientNotReady(NetworkConnection& connection);
  void SetAllClientsNotReady();

  // --- scenes ----------------------------------------------------------------------
  // Tells every client (or one) to load a scene. The host's own client shares the
  // server's scenes and is not sent anything.
  void SendSceneChange(const std::string& sceneName, bool additive);
  void SendSceneChange(NetworkConnection& connection, const std::string& sceneName, bool additive);
  // While paused (the server loads a scene) incoming messages wait; connections stay up.
  void PauseMessageProcessing() { _paused = true; }
  void ResumeMessageProcessing();
  bool IsMessageProcessingPaused() const { return _paused; }

  // --- objects ---------------------------------------------------------------------
  // Gives the object (which needs a NetworkIdentity with an asset id or a scene id) a
  // network id and sends it to its observers; `owner` gets authority over it.
  bool Spawn(SceneObject* object, NetworkConnection* owner = nullptr);
  // Spawns the object as the connection's player (its local player on that client).
  bool AddPlayerForConnection(NetworkConnection& connection, SceneObject* player);
  // Removes the object from every client; it stays here, unspawned.
  void Unspawn(SceneObject* object);
  // Destroys the object here and on every client.
  void Destroy(SceneObject* object, double delaySeconds = 0);
  // A new instance of a template, its identity carrying the template's asset id; not
  // spawned yet. Null (logged) when the template does not load.
  SceneObject* InstantiateTemplate(const std::string& address, std::optional<Vector3> position = {},
                                   std::optional<Quaternion> rotation = {});
  // Destroys every object the connection owns, here and on every client.
  void DestroyPlayerForConnection(NetworkConnection& connection);
  NetworkIdentity* FindSpawned(std::uint32_t netId) const;
  std::vector<NetworkIdentity*> SpawnedObjects() const;
  std::vector<std::uint32_t> SpawnedIds() const;

  // --- calls from behaviours -------------------------------------------------------
  // A broadcast to every observer (run in place for the host's own client) or a targeted
  // call to one connection.
  void SendRpc(NetworkBehaviour& behaviour, NetMethod& method, const NetWriter& args,
               const std::function<void()>& runLocal);
  void SendTargetRpc(NetworkConnection& target, NetworkBehaviour& behaviour, NetMethod& method,
                     const NetWriter& args, const std::function<void()>& runLocal);
  void SendTo(NetworkConnection& connection, std::span<const std::uint8_t> bytes, Channel channel);
  void SendToObservers(NetworkIdentity& identity, std::span<const std::uint8_t> bytes, Channel channel,
                       ConnectionId except = {});

  // Seconds between two snapshots of the moving objects to each client.
  float snapshotInterval = 0.05f;

  // The scene a connecting client is told to load first (the network scene).
  std::string networkSceneName;

  // Notifications for the network manager. Without onReady a ready client is simply
  // marked ready; without onDisconnect a leaving client's objects are destroyed.
  std::function<void(NetworkConnection&)> onConnect;
  std::function<void(NetworkConnection&)> onDisconnect;
  std::function<void(NetworkConnection&)> onReady;
  std::function<void(NetworkConnection&)> onAddPlayer;

  // --- the layer's own steps -------------------------------------------------------
  void Receive();
  void Send();
  // The host's own client joins through this, without a transport.
  NetworkConnection& ConnectLocalClient();
  void DisconnectLocalClient();
  // A message as if it had arrived from the connection (tests, fuzzing).
  void HandleMessage(ConnectionId from, std::span<const std::uint8_t> bytes, Channel channel);
  void OnIdentityDestroyed(NetworkIdentity& identity);
  void OnSceneLoaded(SceneId scene);
  Runtime& GetRuntime() const { return _runtime; }

 private:
  void HandleEvent(TransportEvent& event);
  bool HandleWhilePaused(const TransportEvent& event) const;
  void Hold(TransportEvent event);
  void HandleHello(NetworkConnection& connection, NetReader& reader);
  void HandleReady(NetworkConnection& connection, NetReader& reader);
  void HandleAddPlayer(NetworkConnection& connection, NetReader& reader);
  void HandleCommand(NetworkConnection& connection, NetReader& reader);
  void HandleClientCall(NetworkConnection& connection, NetReader& reader, MessageKind kind);
  void HandleClientTransform(NetworkConnection& connection, NetReader& reader);
  void HandleSnapshotAck(NetworkConnection& connection, NetReader& reader);
  void Drop(MessageKind kind, NetworkConnection& connection, const std::string& reason);
  void RemoveConnection(ConnectionId id);

  // The limits (NetworkServerLimits.cpp): each takes from the connection's budget and closes
  // it, with an error line, when the budget is spent.
  void OpenLimits(NetworkConnection& connection);
  bool AdmitMessage(const TransportEvent& event);
  bool AdmitCommand(NetworkConnection& connection, const CallMessage& call, const NetMethod& method);
  bool AdmitReliableSend(NetworkConnection& connection, std::size_t bytes);
  void CloseOverLimit(NetworkConnection& connection, const std::string& what);
  void WriteUnwrittenRefusals(NetworkConnection& connection);
  void WriteDueRefusalCounts();

  bool CanObserve(NetworkIdentity& identity, const NetworkConnection& connection) const;
  void AddObserver(NetworkIdentity& identity, NetworkConnection& connection);
  void RemoveObserver(NetworkIdentity& identity, NetworkConnection& connection, bool tellClient);
  // Tells a client that was sent the object that it is gone.
  void TellGone(NetworkIdentity& identity, NetworkConnection& connection);
  void RefreshObservers(NetworkConnection& connection);
  void SendSpawn(NetworkIdentity& identity, NetworkConnection& connection);
  // The pose is asked for only when the object has a transform the snapshots follow.
  void SetSnapshotBaselines(NetworkIdentity& identity, NetworkConnection& connection,
                            const std::function<SnapshotPose()>& poseOf);
  // The compact form (NetworkServerCompact.cpp).
  std::optional<CompactPose> CompactPoseOf(NetworkIdentity& identity);
  bool QueueCompactSpawn(NetworkIdentity& identity, NetworkConnection& connection);
  bool QueueCompactRemoval(NetworkIdentity& identity, NetworkConnection& connection);
  void FlushCompact(NetworkConnection& connection);
  void ShowToLocalClient(NetworkIdentity& identity);
  void SendChanges(double now);
  void SendStates(NetworkConnection& connection, const std::vector<StateDelta>& deltas,
                  std::span<const std::size_t> indices);
  void SendSnapshots(double now);
  void SendSnapshot(NetworkConnection& connection, SnapshotMessage& snapshot);
  void Forget(NetworkIdentity& identity, bool tellClients);

  Runtime& _runtime;
  NetworkSession& _session;
  std::unique_ptr<Transport> _transport;
  bool _active = false;
  bool _paused = false;
  // Incoming messages a connection may have waiting while a scene loads; a client that sends
  // more is not playing by the rules and is dropped rather than held without bound.
  static constexpr std::size_t kMaxHeldPerConnection = 4096;
  // Bytes of object changes one States message gathers before the next one starts.
  static constexpr std::size_t kStatesBudget = 16 * 1024;
  // Bytes of compact spawns and removals one batch gathers before it goes out on its own.
  static constexpr std::size_t kCompactBudget = 12 * 1024;
  std::deque<TransportEvent> _held;  // data that came in while paused
  std::map<ConnectionId, std::size_t> _heldCount;
  std::map<ConnectionId, std::unique_ptr<NetworkConnection>> _connections;  // pending ones too
  std::map<std::uint32_t, Ref<NetworkIdentity>> _spawned;
  std::uint32_t _nextNetId = 1;
  double _lastSnapshot = -1e9;
  int _sceneListener = 0;
};

}  // namespace tamo::engine
