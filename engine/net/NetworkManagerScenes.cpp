// The network manager's scene changes, start positions and default notifications.
#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"

namespace tamo::engine {

void NetworkManager::ServerChangeScene(const std::string& newSceneName) {
  if (newSceneName.empty()) {
    runtime().Log().Write(LogType::Error, "ServerChangeScene empty scene name");
    return;
  }
  NetworkServer& server = Server();
  if (!server.Active()) {
    runtime().Log().Write(LogType::Warning, "ServerChangeScene needs a running server");
    return;
  }
  const LoadSceneMode mode = ServerSceneLoadMode();
  SetAllClientsNotReady();
  if (mode == LoadSceneMode::Single) SetNetworkSceneName(newSceneName);
  OnServerChangeScene(newSceneName);
  loadingSceneAsync = runtime().Scenes().LoadSceneAsync(newSceneName, mode);
  ClientChangeScene(newSceneName, mode == LoadSceneMode::Additive);
  PauseMessageProcessing();
  startPositionIndex = 0;
  _startPositions.clear();
}

const std::string& NetworkManager::networkSceneName() const { return Server().networkSceneName; }
void NetworkManager::SetNetworkSceneName(const std::string& name) { Server().networkSceneName = name; }

void NetworkManager::ClientChangeScene(const std::string& sceneName, bool additive) {
  Server().SendSceneChange(sceneName, additive);
}

void NetworkManager::ClientChangeScene(NetworkConnection& connection, const std::string& sceneName,
                                       bool additive) {
  Server().SendSceneChange(connection, sceneName, additive);
}

void NetworkManager::SetAllClientsNotReady() { Server().SetAllClientsNotReady(); }
void NetworkManager::SetClientNotReady(NetworkConnection& connection) {
  Server().SetClientNotReady(connection);
}
bool NetworkManager::IsClientReady() const { return Client().IsReady(); }
void NetworkManager::PauseMessageProcessing() { Server().PauseMessageProcessing(); }
void NetworkManager::ResumeMessageProcessing() { Server().ResumeMessageProcessing(); }

void NetworkManager::Update() {
  if (loadingSceneAsync && loadingSceneAsync->IsDone()) FinishLoadScene();
  if (!_abandonedLoads.empty()) LeaveAbandonedLoads();
}

void NetworkManager::FinishLoadScene() {
  std::shared_ptr<SceneOperation> done = std::move(loadingSceneAsync);
  loadingSceneAsync.reset();
  ResumeMessageProcessing();
  if (!Server().Active()) return;
  if (!done->Failed()) RememberNetworkScene(done->SceneName());
  OnServerSceneChanged(done->SceneName());
  if (Client().IsLocal() && Client().Active()) OnClientSceneChanged(done->SceneName());
}

void NetworkManager::RegisterStartPosition(Transform* start) {
  if (!start) return;
  Ref<SceneObject> owner(&start->Owner());
  if (std::find(_startPositions.begin(), _startPositions.end(), owner) == _startPositions.end())
    _startPositions.push_back(owner);
}

void NetworkManager::UnRegisterStartPosition(Transform* start) {
  if (!start) return;
  Ref<SceneObject> owner(&start->Owner());
  std::erase(_startPositions, owner);
}

std::vector<Transform*> NetworkManager::startPositions() const {
  std::vector<Transform*> live;
  for (const Ref<SceneObject>& start : _startPositions)
    if (SceneObject* object = start.Get()) live.push_back(&object->GetTransform());
  return live;
}

Transform* NetworkManager::GetStartPosition() {
  std::erase_if(_startPositions, [](const Ref<SceneObject>& start) { return !start; });
  if (_startPositions.empty()) return nullptr;
  int count = static_cast<int>(_startPositions.size());
  if (playerSpawnMethod == PlayerSpawnMethod::Random)
    return &_startPositions[static_cast<std::size_t>(runtime().Rng().Range(0, count))]->GetTransform();
  if (startPositionIndex < 0 || startPositionIndex >= count) startPositionIndex = 0;
  Transform* start = &_startPositions[static_cast<std::size_t>(startPositionIndex)]->GetTransform();
  startPositionIndex = (startPositionIndex + 1) % count;
  return start;
}

void NetworkManager::OnServerDisconnect(NetworkConnection& connection) {
  Server().DestroyPlayerForConnection(connection);
}

void NetworkManager::OnServerReady(NetworkConnection& connection) { Server().SetClientReady(connection); }

void NetworkManager::OnServerAddPlayer(NetworkConnection& connection) {
  if (playerTemplate.empty()) {
    runtime().Log().Write(LogType::Error,
                          "No player template set: cannot add a player for " + connection.Describe());
    return;
  }
  Transform* start = GetStartPosition();
  std::optional<Vector3> position;
  std::optional<Quaternion> rotation;
  if (start) {
    position = start->Position();
    rotation = start->Rotation();
  }
  SceneObject* player = Server().InstantiateTemplate(playerTemplate, position, rotation);
  if (player && !Server().AddPlayerForConnection(connection, player)) runtime().Destroy(player);
}

void NetworkManager::ReadyAndAddPlayer() {
  NetworkClient& client = Client();
  if (!client.IsReady()) client.Ready();
  if (autoCreatePlayer && !_playerRequested && !client.LocalPlayer()) {
    _playerRequested = client.AddPlayer();
  }
}

void NetworkManager::OnClientConnect() {
  NetworkClient& client = Client();
  // A scene load comes first: the client readies when it is done.
  bool waiting =
      client.IsLocal() ? loadingSceneAsync != nullptr : client.AwaitingScene() || client.IsLoadingScene();
  if (!waiting) ReadyAndAddPlayer();
}

void NetworkManager::OnClientDisconnect() {
  _playerRequested = false;
  // Without an offline scene the scenes stay, their placed objects waiting for a server.
  if (!offlineScene.empty() && !Server().Active()) LeaveNetworkScenes();
}

void NetworkManager::OnClientSceneChanged(const std::string&) {
  if (Client().IsLoadingScene()) return;
  ReadyAndAddPlayer();
}

}  // namespace tamo::engine
