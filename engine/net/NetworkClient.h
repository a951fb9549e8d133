#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/net/CompactSpawnMessage.h"
#include "engine/net/NetMessages.h"
#include "engine/net/transport/Transport.h"
#include "engine/scene/SceneManager.h"

namespace tamo::engine {

class NetMethod;
class NetworkBehaviour;
class NetworkIdentity;
class NetworkSession;
class Runtime;

// Makes the object for a spawn of a template (an object pool, say); null refuses it.
using SpawnHandler =
    std::function<SceneObject*(const std::string& assetId, Vector3 position, Quaternion rotation)>;
// Takes an object back when the server removes it (instead of destroying it).
using UnspawnHandler = std::function<void(SceneObject* object)>;

// The client side of one device: connects and says hello, loads the scenes the server
// names, creates the objects it is sent and keeps their replicated members current, runs
// the broadcasts and targeted calls, and sends commands for the objects it owns. On a host
// it is served in process: it sees the server's own objects and sends nothing.
class NetworkClient {
 public:
  NetworkClient(Runtime& runtime, NetworkSession& session);
  ~NetworkClient();
  NetworkClient(const NetworkClient&) = delete;
  NetworkClient& operator=(const NetworkClient&) = delete;

  // Starts connecting; the outcome comes as onConnect, or onError and onDisconnect.
  bool Connect(std::unique_ptr<Transport> transport, const std::string& address, std::string& error);
  // The host's own client: joins this device's running server without a transport.
  bool ConnectLocal();
  // Leaves the server; the objects the client was sent are removed.
  void Disconnect();
  bool Active() const { return _active; }
  // Admitted by the server (the hello was answered).
  bool IsConnected() const { return _connected; }
  bool IsLocal() const { return _local; }
  bool IsReady() const { return _ready; }
  // Tells the server this client has its scenes loaded and wants the objects.
  bool Ready();
  // Asks the server for this client's player object.
  bool AddPlayer();
  Transport* GetTransport() const { return _transport.get(); }

  void RegisterSpawnHandler(const std::string& assetId, SpawnHandler spawn, UnspawnHandler unspawn = {});
  void UnregisterSpawnHandler(const std::string& assetId);

  NetworkIdentity* FindSpawned(std::uint32_t netId) const;
  std::vector<NetworkIdentity*> SpawnedObjects() const;
  NetworkIdentity* LocalPlayer() const;

  // Notifications for the network manager. Without onSceneChanged the client readies
  // itself when its loads are done.
  std::function<void()> onConnect;
  std::function<void()> onDisconnect;
  std::function<void(const std::string&)> onError;
  std::function<void(const std::string& sceneName, bool additive)> onSceneChange;
  std::function<void(const std::string& sceneName)> onSceneChanged;

  // --- the layer's own steps -------------------------------------------------------
  void Receive();
  void Send();
  void SendCommand(NetworkBehaviour& behaviour, NetMethod& method, const NetWriter& args);
  void SendToServer(std::span<const std::uint8_t> bytes, Channel channel);
  // A message as if it had come from the server (tests, fuzzing).
  void HandleMessage(std::span<const std::uint8_t> bytes);
  // Host: the server shows an object to, or takes it from, its own client.
  void StartObjectOnClient(NetworkIdentity& identity);
  void StopObjectOnClient(NetworkIdentity& identity);
  void OnSetNotReady() { _ready = false; }
  void OnIdentityDestroyed(NetworkIdentity& identity);
  // The server said a scene follows its welcome and it has not come yet.
  bool AwaitingScene() const { return _sceneFollows; }
  bool IsLoadingScene() const { return !_loads.empty(); }

 private:
  void SendRequest(const NetWriter& message);
  void HandleEvent(TransportEvent& event);
  void HandleWelcome(NetReader& reader);
  void HandleSceneChange(NetReader& reader);
  void HandleSpawn(NetReader& reader);
  void HandleDestroy(NetReader& reader);
  void HandleState(NetReader& reader);
  void HandleStates(NetReader& reader);
  // The members of a State for that object, after its network id.
  void ApplyState(std::uint32_t netId, NetReader& reader);
  void HandleSnapshot(NetReader& reader);
  void HandleCall(NetReader& reader, MessageKind kind);
  void HandleServerTransform(NetReader& reader);
  // The compact form (NetworkClientCompact.cpp).
  void HandleCompactSpawns(NetReader& reader);
  // False when this client cannot make the template.
  bool SpawnCompact(const CompactSpawn& spawn, const std::string& assetId);
  void RemoveCompact(const std::vector<std::uint32_t>& removals);
  void SkipEntry(const std::string& reason);
  // This client destroyed its own copy of the object: what the server still sends of it until
  // its removal arrives is expected and passed over without a word.
  bool DroppedHere(std::uint32_t netId) const { return _droppedHere.contains(netId); }
  void ForgetDropped(std::uint32_t netId) { _droppedHere.erase(netId); }
  void Drop(MessageKind kind, const std::string& reason);
  SceneObject* MakeObject(const SpawnMessage& spawn);
  void RemoveObject(NetworkIdentity& identity);
  void PrepareSceneObjects(SceneId scene);
  void CheckLoads();
  void Lost();

  struct Handlers {
    SpawnHandler spawn;
    UnspawnHandler unspawn;
  };

  Runtime& _runtime;
  NetworkSession& _session;
  std::unique_ptr<Transport> _transport;
  ConnectionId _connection;
  bool _active = false;
  bool _connected = false;
  bool _local = false;
  bool _ready = false;
  bool _sceneFollows = false;
  std::map<std::uint32_t, Ref<NetworkIdentity>> _spawned;
  std::map<std::uint64_t, Ref<NetworkIdentity>> _sceneObjects;  // placed in a scene, not spawned yet
  std::map<std::string, Handlers> _handlers;
  std::vector<std::string> _compactTemplates;  // the server's table for this connection
  // Network ids of objects destroyed here while the server still had them. Ids are never given
  // out twice, so the oldest go first when there are too many to keep.
  static constexpr std::size_t kMaxDroppedHere = 65536;
  std::set<std::uint32_t> _droppedHere;
  std::vector<std::shared_ptr<SceneOperation>> _loads;
  std::string _lastLoaded;
  int _sceneListener = 0;
};

}  // namespace tamo::engine
