#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/net/transport/Transport.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneManager.h"

namespace tamo::engine {

class LogSink;
class NetworkClient;
class NetworkConnection;
class NetworkServer;
class Transform;

enum class PlayerSpawnMethod { Random, RoundRobin };

// Starts a host, a server or a client on its device, moves everyone between scenes and
// spawns player objects. Games derive from it and override the notifications; each
// override that wants the default handling calls the base version.
class NetworkManager : public Behaviour {
 public:
  using TransportFactory = std::function<std::unique_ptr<Transport>(const TransportSettings&, LogSink&)>;

  // --- settings --------------------------------------------------------------------
  std::string networkAddress = "localhost";  // where a client connects ("host" or "host:port")
  std::uint16_t port = 7777;
  std::string listenHost = "*";  // where a server listens
  int maxConnections = 16;
  std::string onlineScene;  // loaded when the server starts
  // Loaded when networking stops, replacing the scenes it brought; without one, those
  // scenes are unloaded.
  std::string offlineScene;
  std::string playerTemplate;  // address of the player object's template
  std::vector<std::string> spawnableTemplates;
  PlayerSpawnMethod playerSpawnMethod = PlayerSpawnMethod::RoundRobin;
  bool autoCreatePlayer = true;
  bool dontDestroyOnLoad = true;
  TransportSettings transportSettings;
  // Makes the transport; ENet unless set (tests and in-process games use memory ones).
  TransportFactory transportFactory;

  // --- starting and stopping -------------------------------------------------------
  bool StartHost();
  bool StartServer();
  bool StartClient();
  bool StartClient(const std::string& address);
  void StopHost();
  void StopServer();
  void StopClient();
  bool isNetworkActive() const;
  NetworkServer& Server() const;
  NetworkClient& Client() const;

  // --- scenes ----------------------------------------------------------------------
  // The server scene change: all clients not ready, the scene recorded for late joiners (in
  // single mode), loaded in ServerSceneLoadMode, clients told, messages paused until it is
  // loaded, start positions forgotten.
  virtual void ServerChangeScene(const std::string& newSceneName);
  // How ServerChangeScene loads: replacing every scene (the layer's default) or on top.
  virtual LoadSceneMode ServerSceneLoadMode() const { return LoadSceneMode::Single; }
  const std::string& networkSceneName() const;
  void SetNetworkSceneName(const std::string& name);
  // The server's scene load under way; when it completes, processing resumes and
  // OnServerSceneChanged runs (and OnClientSceneChanged for the host's own client).
  std::shared_ptr<SceneOperation> loadingSceneAsync;
  // A scene of that name is loaded and stays: it is not about to go with a stopped session
  // (so a new session loads its own instead of taking the old one for it).
  bool IsSceneStaying(const std::string& name) const;
  void ClientChangeScene(const std::string& sceneName, bool additive);
  void ClientChangeScene(NetworkConnection& connection, const std::string& sceneName, bool additive);
  void SetAllClientsNotReady();
  void SetClientNotReady(NetworkConnection& connection);
  bool IsClientReady() const;  // this device's own client
  void PauseMessageProcessing();
  void ResumeMessageProcessing();

  // --- start positions -------------------------------------------------------------
  void RegisterStartPosition(Transform* start);
  void UnRegisterStartPosition(Transform* start);
  // The next start position, in turn or at random by playerSpawnMethod; null when none.
  Transform* GetStartPosition();
  std::vector<Transform*> startPositions() const;
  void ClearStartPositions() { _startPositions.clear(); }
  int startPositionIndex = 0;

  // --- notifications ---------------------------------------------------------------
  virtual void OnStartServer() {}
  virtual void OnStartHost() {}
  virtual void OnStartClient() {}
  virtual void OnStopServer() {}
  virtual void OnStopHost() {}
  virtual void OnStopClient() {}
  virtual void OnServerConnect(NetworkConnection&) {}
  // Default: the connection's objects are destroyed everywhere.
  virtual void OnServerDisconnect(NetworkConnection& connection);
  // Default: the connection is marked ready and sent its objects.
  virtual void OnServerReady(NetworkConnection& connection);
  // Default: the player template at the next start position, owned by the connection.
  virtual void OnServerAddPlayer(NetworkConnection& connection);
  virtual void OnServerChangeScene(const std::string&) {}
  virtual void OnServerSceneChanged(const std::string&) {}
  // Default: ready and ask for the player, unless a scene load comes first.
  virtual void OnClientConnect();
  // Default: the offline scene, if there is one (else the scenes stay).
  virtual void OnClientDisconnect();
  virtual void OnClientError(const std::string&) {}
  virtual void OnClientChangeScene(const std::string&, bool) {}
  // Default: ready and ask for the player when there is none yet.
  virtual void OnClientSceneChanged(const std::string& sceneName);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 protected:
  // The scenes this device's networking loaded for the session (the server's scene
  // changes, the client's scene messages) go: the offline scene replaces them, or, without
  // one, they are unloaded. Stopping the server or a remote client does this.
  void LeaveNetworkScenes();

 private:
  std::unique_ptr<Transport> MakeTransport();
  bool Listen();
  void BindServer();
  void BindClient();
  void FinishLoadScene();
  void ReadyAndAddPlayer();
  void RememberNetworkScene(const std::string& name);
  void LeaveAbandonedLoads();

  std::vector<Ref<SceneObject>> _startPositions;
  bool _playerRequested = false;
  std::vector<std::string> _networkScenes;                // loaded for the session under way
  std::vector<std::shared_ptr<SceneOperation>> _unloads;  // of the scenes a stopped session leaves
  std::shared_ptr<SceneOperation> _offlineLoad;
  std::vector<std::shared_ptr<SceneOperation>> _abandonedLoads;  // under way when the server stopped
};

}  // namespace tamo::engine
