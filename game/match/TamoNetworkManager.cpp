#include "game/match/TamoNetworkManager.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "engine/content/ComponentTypes.h"
#include "engine/core/Runtime.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkConnection.h"
#include "engine/net/NetworkGuards.h"
#include "engine/net/NetworkServer.h"
#include "engine/platform/Platform.h"
#include "game/core/Debug.h"
#include "game/core/GameEvent.h"
#include "game/gui/GuiPort.h"
#include "game/match/MatchManager.h"
#include "game/match/RoomManager.h"

namespace tamo {

using engine::LoadSceneMode;
using engine::Routine;
using engine::RoutineHandle;
using engine::Runtime;

namespace {

// What would be the class's static instance: per device, in the runtime's services.
struct TamoNetworkManagerState {
  engine::Ref<TamoNetworkManager> instance;
};

constexpr std::string_view SceneLoadedEvent = "SceneLoaded";
constexpr std::string_view UnRegisterStartPositionsEvent = "UnRegister Start Positions";
constexpr std::string_view DisconnectMessageTemplate = "basicmessage";
constexpr std::string_view DisconnectMessageText = "Disconnecet from:\n";
constexpr std::string_view AddressLabelPrefix = "IP: ";

// The answer comes from outside and ends up in a rich-text label: only the bare text of
// an IPv4 or IPv6 address is taken.
std::string AddressFromAnswer(const std::string& body) {
  auto isSpace = [](unsigned char c) { return std::isspace(c) != 0; };
  auto first = std::find_if_not(body.begin(), body.end(), isSpace);
  auto last = std::find_if_not(body.rbegin(), body.rend(), isSpace).base();
  if (first >= last) return {};
  std::string address(first, last);
  constexpr std::size_t LongestAddress = 45;
  if (address.size() > LongestAddress) return {};
  bool plain = std::all_of(address.begin(), address.end(),
                           [](unsigned char c) { return std::isxdigit(c) != 0 || c == '.' || c == ':'; });
  return plain ? address : std::string();
}

}  // namespace

TamoNetworkManager::TamoNetworkManager() { onlineScene = std::string(OnlineSceneName); }

TamoNetworkManager* TamoNetworkManager::Instance() {
  Runtime* runtime = Runtime::CurrentOrNull();
  return runtime ? Instance(*runtime) : nullptr;
}

TamoNetworkManager* TamoNetworkManager::Instance(Runtime& runtime) {
  TamoNetworkManagerState* state = runtime.GetServices().Find<TamoNetworkManagerState>();
  return state ? state->instance.Get() : nullptr;
}

// --- lifecycle ---------------------------------------------------------------------

void TamoNetworkManager::Awake() {
  engine::NetworkManager::Awake();
  runtime().GetServices().Get<TamoNetworkManagerState>().instance = this;
  _routineTag = "TamoNetworkManager#" + std::to_string(Id().Packed());
  _readyWaitTag = _routineTag + " ready wait";
  // The platform belongs to the runtime, and the listener goes with this manager.
  engine::Ref<TamoNetworkManager> self(this);
  _quitListener = runtime().Device().AddQuittingListener([self] {
    if (TamoNetworkManager* manager = self.Get()) manager->OnApplicationQuit();
  });
}

void TamoNetworkManager::OnDestroy() {
  if (_quitListener != 0) runtime().Device().RemoveQuittingListener(_quitListener);
  _quitListener = 0;
  if (_addressRequest) _addressRequest->Cancel();
  _addressRequest.reset();
  TamoNetworkManagerState* state = runtime().GetServices().Find<TamoNetworkManagerState>();
  if (state && state->instance.Get() == this) state->instance.Reset();
  engine::NetworkManager::OnDestroy();
}

void TamoNetworkManager::OnApplicationQuit() {
  runtime().Routines().StopTag(_routineTag);
  runtime().Routines().StopTag(_readyWaitTag);
  if (_addressRequest) _addressRequest->Cancel();
  _addressRequest.reset();
}

RoutineHandle TamoNetworkManager::StartOwnRoutine(Routine routine, engine::Segment segment,
                                                  const std::string& tag) {
  engine::RoutineOptions options;
  options.segment = segment;
  options.tag = tag;
  options.boundTo = this;
  return runtime().Routines().Start(std::move(routine), std::move(options));
}

// --- entry points ------------------------------------------------------------------

bool TamoNetworkManager::HostGame() { return StartHost(); }

bool TamoNetworkManager::JoinGame(const std::string& address) {
  networkAddress = address;
  return StartClient();
}

bool TamoNetworkManager::StartDedicatedServer() { return StartServer(); }

void TamoNetworkManager::QuitToMenu() {
  if (IsLocalHost())
    StopHost();
  else if (isNetworkActive())
    StopClient();
}

// --- scene changes -----------------------------------------------------------------

void TamoNetworkManager::ServerChangeScene(const std::string& newSceneName) {
  Runtime::Scope scope(runtime());  // also called from outside a frame (the layer's start)
  if (newSceneName.empty()) {
    Debug::LogError("ServerChangeScene empty scene name", this);
    return;
  }
  if (!engine::ServerGuard(
          runtime(), engine::MethodSignature<void, std::string>("TamoNetworkManager", "ServerChangeScene")))
    return;
  // A scene about to go with a stopped session does not count: the new one loads its own.
  if (IsSceneStaying(newSceneName)) {
    GameEvent::TriggerEvent(SceneLoadedEvent, newSceneName);
    return;
  }
  engine::NetworkManager::ServerChangeScene(newSceneName);
  _sceneBeforeChange = std::exchange(currentSceneName, newSceneName);
}

void TamoNetworkManager::OnServerSceneChanged(const std::string& sceneName) {
  engine::NetworkManager::OnServerSceneChanged(sceneName);
  const engine::Scene* loaded = runtime().Scenes().GetSceneByName(sceneName);
  if (!loaded || !loaded->isLoaded) {
    // A failed load must not tell the match a room is there, nor send it to late joiners.
    Debug::LogError("Scene " + sceneName + " could not be loaded", this);
    if (currentSceneName == sceneName) currentSceneName = _sceneBeforeChange;
    return;
  }
  AreClientsReady(sceneName, engine::Segment::SlowUpdate);
}

RoutineHandle TamoNetworkManager::AreClientsReady(const std::string& /*sceneName*/, engine::Segment segment) {
  return StartOwnRoutine(ReadyWait(), segment, _readyWaitTag);
}

bool TamoNetworkManager::ClientsReady() const {
  engine::NetworkClient& client = Client();
  if (client.Active()) return client.IsReady();
  // A server without a client of its own waits for its remote clients: at least the
  // authored number of them, and every one that has connected.
  int ready = 0;
  for (engine::NetworkConnection* connection : Server().Connections()) {
    if (connection->IsLocal() || !connection->IsAuthenticated()) continue;
    if (!connection->isReady) return false;
    ++ready;
  }
  return ready >= std::max(1, dedicatedServerMinClients);
}

Routine TamoNetworkManager::ReadyWait() {
  co_await engine::Until([this] { return ClientsReady(); });
  GameEvent::TriggerEvent(SceneLoadedEvent, currentSceneName);
  co_await engine::Until([this] {
    RoomManager* rooms = RoomManager::Instance(runtime());
    return rooms && rooms->Initialized();
  });
  if (currentSceneName != OnlineSceneName) co_return;
  loadSceneMode = LoadSceneMode::Additive;
  co_await engine::Until([this] { return MatchManager::Instance(runtime()) != nullptr; });
  RoomManager* rooms = RoomManager::Instance(runtime());
  if (!rooms) co_return;  // gone while waiting for the match
  ServerChangeScene(rooms->currentRoom());
}

// --- server notifications ------------------------------------------------------------

void TamoNetworkManager::OnStartServer() {
  engine::NetworkManager::OnStartServer();
  // A new session has loaded nothing yet: late joiners must not be sent an old room.
  currentSceneName.clear();
  loadSceneMode = LoadSceneMode::Single;
}

void TamoNetworkManager::OnServerConnect(engine::NetworkConnection& connection) {
  engine::NetworkManager::OnServerConnect(connection);
  // The host's own client shares the server's scenes and needs no message.
  if (connection.IsLocal()) return;
  if (currentSceneName.empty() || currentSceneName == OnlineSceneName) return;
  SetClientNotReady(connection);
  ClientChangeScene(connection, currentSceneName, true);
  AreClientsReady(currentSceneName, engine::Segment::Update);
}

void TamoNetworkManager::OnStopServer() {
  engine::NetworkManager::OnStopServer();
  // A stopped server has nobody to wait for; a wait left running would load a room into
  // the next session.
  runtime().Routines().StopTag(_readyWaitTag);
  loadSceneMode = LoadSceneMode::Single;
  onlineScene = std::string(OnlineSceneName);
  if (RoomManager* rooms = RoomManager::Instance(runtime())) {
    Runtime::Scope scope(runtime());
    GameEvent::TriggerEvent(UnRegisterStartPositionsEvent, rooms->currentRoom());
  }
}

void TamoNetworkManager::OnStartHost() {
  engine::NetworkManager::OnStartHost();
  _isLocalHost = true;
  GuiPort::Of(runtime()).ShowLoadingScreen();
}

void TamoNetworkManager::OnStopHost() {
  engine::NetworkManager::OnStopHost();
  loadSceneMode = LoadSceneMode::Single;
  onlineScene = std::string(OnlineSceneName);
}

// --- client notifications ------------------------------------------------------------

void TamoNetworkManager::OnStartClient() {
  engine::NetworkManager::OnStartClient();
  GuiPort::Of(runtime()).ShowLoadingScreen();
}

void TamoNetworkManager::OnStopClient() {
  engine::NetworkManager::OnStopClient();
  loadSceneMode = LoadSceneMode::Single;
}

void TamoNetworkManager::OnClientConnect() {
  engine::NetworkManager::OnClientConnect();
  RequestPublicAddress();
}

void TamoNetworkManager::OnClientDisconnect() {
  engine::NetworkManager::OnClientDisconnect();
  // Back at the menu, the lost session's scenes go as on quitting, so hosting or joining
  // again starts from scratch (with an offline scene the layer has replaced them already).
  if (offlineScene.empty() && !Server().Active()) LeaveNetworkScenes();
  const GuiPort& gui = GuiPort::Of(runtime());
  gui.SwitchToMainMenu();
  gui.HideLoadingScreen();
  gui.ShowMessage(std::string(DisconnectMessageTemplate), std::string(DisconnectMessageText) + networkAddress,
                  DisconnectMessageSeconds);
}

void TamoNetworkManager::OnClientError(const std::string& error) {
  engine::NetworkManager::OnClientError(error);
  GuiPort::Of(runtime()).SwitchToMainMenu();
}

void TamoNetworkManager::OnClientChangeScene(const std::string& sceneName, bool additive) {
  engine::NetworkManager::OnClientChangeScene(sceneName, additive);
}

// The room start sequence hides the loading screen on the server's device only; a joined
// client learns that it is in the room from its own scene load.
void TamoNetworkManager::OnClientSceneChanged(const std::string& sceneName) {
  engine::NetworkManager::OnClientSceneChanged(sceneName);
  if (Client().IsLocal() || sceneName == OnlineSceneName) return;
  const engine::Scene* room = runtime().Scenes().GetSceneByName(sceneName);
  if (!room) return;  // a room that could not be loaded is not a room to be in
  GuiPort::Of(runtime()).HideLoadingScreen();
}

// --- the public address ----------------------------------------------------------------

void TamoNetworkManager::RequestPublicAddress() {
  if (publicAddressService.empty()) return;
  if (_addressRequest) _addressRequest->Cancel();  // only the newest answer counts
  _addressRequest = engine::WebRequest::Get(publicAddressService, publicAddressFetcher);
  StartOwnRoutine(AwaitPublicAddress(), engine::Segment::RealtimeUpdate, _routineTag);
}

Routine TamoNetworkManager::AwaitPublicAddress() {
  // The frame keeps the request; the wait only borrows it. GCC 12 destroys the operand
  // temporaries of a co_await twice when a suspended routine is ended, so nothing
  // reference-counted may live in them.
  std::shared_ptr<engine::WebRequest> request = _addressRequest;
  const engine::WebRequest* pending = request.get();
  co_await engine::Until([pending] { return pending->IsDone(); });
  if (request != _addressRequest) co_return;  // a newer request took over
  _addressRequest.reset();
  engine::WebResponse response = request->Response();
  if (!response.ok) {
    Debug::Log("Public address request to " + request->Url() + " failed: " + response.error, this);
    co_return;
  }
  std::string address = AddressFromAnswer(response.body);
  if (address.empty()) {
    Debug::Log("Public address service " + request->Url() + " did not answer with an address", this);
    co_return;
  }
  _publicAddress = address;
  GuiPort::Of(runtime()).SetAddressLabel(std::string(AddressLabelPrefix) + address);
}

// --- content -------------------------------------------------------------------------

void RegisterTamoNetworkManagerComponents(engine::ComponentTypes& types) {
  using M = TamoNetworkManager;
  using Base = engine::NetworkManager;
  types.Register<M>("TamoNetworkManager")
      .Field("networkAddress", &Base::networkAddress)
      .Field("maxConnections", &Base::maxConnections)
      .Field("onlineScene", &Base::onlineScene)
      .Field("offlineScene", &Base::offlineScene)
      .Field("playerTemplate", &Base::playerTemplate)
      .Field("spawnableTemplates", &Base::spawnableTemplates)
      .Field("playerSpawnMethod", &Base::playerSpawnMethod,
             {{"Random", engine::PlayerSpawnMethod::Random},
              {"RoundRobin", engine::PlayerSpawnMethod::RoundRobin}})
      .Field("autoCreatePlayer", &Base::autoCreatePlayer)
      .Field("publicAddressService", &M::publicAddressService)
      .Field("dedicatedServerMinClients", &M::dedicatedServerMinClients);
}

}  // namespace tamo
