#include "engine/net/NetworkManager.h"

#include <algorithm>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/net/transport/EnetTransport.h"

namespace tamo::engine {

NetworkServer& NetworkManager::Server() const { return NetworkSession::Of(runtime()).Server(); }
NetworkClient& NetworkManager::Client() const { return NetworkSession::Of(runtime()).Client(); }

void NetworkManager::Awake() {
  if (dontDestroyOnLoad && !Owner().Parent()) runtime().DontDestroyOnLoad(&Owner());
}

std::unique_ptr<Transport> NetworkManager::MakeTransport() {
  TransportSettings settings = transportSettings;
  settings.maxConnections = maxConnections;
  if (transportFactory) return transportFactory(settings, runtime().Log());
  return std::make_unique<EnetTransport>(settings, &runtime().Log());
}

bool NetworkManager::Listen() {
  NetworkServer& server = Server();
  if (server.Active()) {
    runtime().Log().Write(LogType::Warning, "The server is already running");
    return false;
  }
  BindServer();
  std::string error;
  if (!server.Listen(MakeTransport(), listenHost + ":" + std::to_string(port), error)) return false;
  OnStartServer();
  if (!onlineScene.empty()) {
    if (IsSceneStaying(onlineScene))
      SetNetworkSceneName(onlineScene);
    else
      ServerChangeScene(onlineScene);
  }
  return true;
}

bool NetworkManager::StartServer() { return Listen(); }

bool NetworkManager::StartHost() {
  if (!Listen()) return false;
  OnStartHost();
  BindClient();
  _playerRequested = false;
  if (!Client().ConnectLocal()) return false;
  OnStartClient();
  return true;
}

bool NetworkManager::StartClient() {
  std::string address = networkAddress.find(':') == std::string::npos
                            ? networkAddress + ":" + std::to_string(port)
                            : networkAddress;
  return StartClient(address);
}

bool NetworkManager::StartClient(const std::string& address) {
  NetworkClient& client = Client();
  if (client.Active()) {
    runtime().Log().Write(LogType::Warning, "The client is already running");
    return false;
  }
  for (const std::string& spawnable : spawnableTemplates) runtime().Content().LoadTemplate(spawnable);
  BindClient();
  _playerRequested = false;
  std::string error;
  if (!client.Connect(MakeTransport(), address, error)) return false;
  OnStartClient();
  return true;
}

void NetworkManager::StopHost() {
  OnStopHost();
  StopClient();
  StopServer();
}

void NetworkManager::StopServer() {
  NetworkServer& server = Server();
  if (!server.Active()) return;
  OnStopServer();
  server.Shutdown();
  server.networkSceneName.clear();
  // A scene load of the session that has not been taken in yet is still the session's.
  if (loadingSceneAsync && !loadingSceneAsync->IsDone())
    _abandonedLoads.push_back(loadingSceneAsync);
  else if (loadingSceneAsync && !loadingSceneAsync->Failed())
    RememberNetworkScene(loadingSceneAsync->SceneName());
  loadingSceneAsync.reset();
  LeaveNetworkScenes();
}

void NetworkManager::StopClient() {
  NetworkClient& client = Client();
  if (!client.Active()) return;
  OnStopClient();
  bool local = client.IsLocal();
  client.Disconnect();
  _playerRequested = false;
  if (!local) LeaveNetworkScenes();  // the host's own client leaves them with its server
}

bool NetworkManager::isNetworkActive() const {
  NetworkSession* session = NetworkSession::Find(runtime());
  return session && (session->IsServerActive() || session->IsClientActive());
}

void NetworkManager::BindServer() {
  NetworkServer& server = Server();
  server.onConnect = [this](NetworkConnection& c) { OnServerConnect(c); };
  server.onDisconnect = [this](NetworkConnection& c) { OnServerDisconnect(c); };
  server.onReady = [this](NetworkConnection& c) { OnServerReady(c); };
  server.onAddPlayer = [this](NetworkConnection& c) { OnServerAddPlayer(c); };
}

void NetworkManager::BindClient() {
  NetworkClient& client = Client();
  client.onConnect = [this] { OnClientConnect(); };
  client.onDisconnect = [this] { OnClientDisconnect(); };
  client.onError = [this](const std::string& e) { OnClientError(e); };
  client.onSceneChange = [this](const std::string& s, bool additive) {
    RememberNetworkScene(s);
    OnClientChangeScene(s, additive);
  };
  client.onSceneChanged = [this](const std::string& s) { OnClientSceneChanged(s); };
}

void NetworkManager::RememberNetworkScene(const std::string& name) {
  if (std::find(_networkScenes.begin(), _networkScenes.end(), name) == _networkScenes.end())
    _networkScenes.push_back(name);
}

// The online scene and the rooms on top of it are the session's: left loaded, they would
// stand in for the next session's own (which then never loads its scenes nor starts).
void NetworkManager::LeaveNetworkScenes() {
  std::erase_if(_unloads, [](const std::shared_ptr<SceneOperation>& op) { return op->IsDone(); });
  if (!offlineScene.empty()) {
    _offlineLoad = runtime().Scenes().LoadSceneAsync(offlineScene, LoadSceneMode::Single);
  } else {
    for (const std::string& name : _networkScenes)
      if (runtime().Scenes().GetSceneByName(name))
        _unloads.push_back(runtime().Scenes().UnloadSceneAsync(name));
  }
  _networkScenes.clear();
}

// A load the stopped server left under way brings its scene in afterwards: that goes too,
// unless a new session has begun meanwhile (its own scene change replaces it).
void NetworkManager::LeaveAbandonedLoads() {
  std::erase_if(_abandonedLoads, [this](const std::shared_ptr<SceneOperation>& load) {
    if (!load->IsDone()) return false;
    if (!load->Failed() && !isNetworkActive() && runtime().Scenes().GetSceneByName(load->SceneName()))
      _unloads.push_back(runtime().Scenes().UnloadSceneAsync(load->SceneName()));
    return true;
  });
}

bool NetworkManager::IsSceneStaying(const std::string& name) const {
  if (!runtime().Scenes().GetSceneByName(name)) return false;
  if (_offlineLoad && !_offlineLoad->IsDone()) return false;  // it replaces every scene
  auto leaving = [&name](const std::shared_ptr<SceneOperation>& op) {
    return !op->IsDone() && op->SceneName() == name;
  };
  auto abandoned = [&name](const std::shared_ptr<SceneOperation>& op) { return op->SceneName() == name; };
  return std::none_of(_unloads.begin(), _unloads.end(), leaving) &&
         std::none_of(_abandonedLoads.begin(), _abandonedLoads.end(), abandoned);
}

void NetworkManager::OnDestroy() {
  NetworkSession* session = NetworkSession::Find(runtime());
  if (!session) return;
  // The session outlives the manager: its callbacks must not reach a destroyed one.
  session->Server().onConnect = nullptr;
  session->Server().onDisconnect = nullptr;
  session->Server().onReady = nullptr;
  session->Server().onAddPlayer = nullptr;
  session->Client().onConnect = nullptr;
  session->Client().onDisconnect = nullptr;
  session->Client().onError = nullptr;
  session->Client().onSceneChange = nullptr;
  session->Client().onSceneChanged = nullptr;
}

}  // namespace tamo::engine
