#include "engine/net/NetworkManager.h"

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
    if (runtime().Scenes().GetSceneByName(onlineScene))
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
  loadingSceneAsync.reset();
  if (!offlineScene.empty()) runtime().Scenes().LoadSceneAsync(offlineScene, LoadSceneMode::Single);
}

void NetworkManager::StopClient() {
  NetworkClient& client = Client();
  if (!client.Active()) return;
  OnStopClient();
  bool local = client.IsLocal();
  client.Disconnect();
  _playerRequested = false;
  if (!local && !offlineScene.empty()) runtime().Scenes().LoadSceneAsync(offlineScene, LoadSceneMode::Single);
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
  client.onSceneChange = [this](const std::string& s, bool additive) { OnClientChangeScene(s, additive); };
  client.onSceneChanged = [this](const std::string& s) { OnClientSceneChanged(s); };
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
