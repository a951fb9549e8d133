#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/net/NetworkManager.h"
#include "engine/platform/WebRequest.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/SceneManager.h"

namespace tamo::engine {
class ComponentTypes;
class Runtime;
}  // namespace tamo::engine

namespace tamo {

// The game's network manager: rooms are loaded additively on top of the online scene
// "BattleManagers", each server scene change waits for the local client before it tells
// the match ("SceneLoaded"), a client joining mid-match is sent the current room, and
// connection problems take the GUI back to the main menu. One per device; it survives
// scene changes.
class TamoNetworkManager : public engine::NetworkManager {
 public:
  static constexpr std::string_view OnlineSceneName = "BattleManagers";
  static constexpr float DisconnectMessageSeconds = 5;

  TamoNetworkManager();

  // The device's network manager, or null.
  static TamoNetworkManager* Instance();
  static TamoNetworkManager* Instance(engine::Runtime& runtime);

  // How the next server scene change loads its scene.
  engine::LoadSceneMode loadSceneMode = engine::LoadSceneMode::Additive;
  // The scene of the last server scene change that loaded something.
  std::string currentSceneName;
  // This process started as host (set once, never cleared).
  bool IsLocalHost() const { return _isLocalHost; }

  // Authored: the web service that answers with the caller's public address in plain
  // text; empty switches the request off.
  std::string publicAddressService = "https://api.ipify.org";
  // Authored: a server without a local client waits for this many of its remote clients
  // to be ready (at least one) before it tells the match a scene is loaded.
  int dedicatedServerMinClients = 1;
  // Does the address request on a worker thread; curl unless set (tests set a fake).
  engine::WebFetcher publicAddressFetcher;

  // --- entry points of the UI commands ---------------------------------------------
  bool HostGame();                            // a host, then the GUI's game state (caller)
  bool JoinGame(const std::string& address);  // stores the address, starts a client
  bool StartDedicatedServer();                // a server without a local client
  void QuitToMenu();                          // stops the host, or the client if active

  // The game's server scene change (also used for the online scene); see the .cpp.
  void ServerChangeScene(const std::string& newSceneName) override;
  engine::LoadSceneMode ServerSceneLoadMode() const override { return loadSceneMode; }
  // Waits for the clients, then queues "SceneLoaded" and, after the online scene, loads
  // the current room on top. The scene name is not used.
  engine::RoutineHandle AreClientsReady(const std::string& sceneName, engine::Segment segment);

  // The answer of the last address request (empty until one succeeds).
  const std::string& publicAddress() const { return _publicAddress; }
  bool IsPublicAddressRequestPending() const { return _addressRequest != nullptr; }

  // --- notifications -----------------------------------------------------------------
  void Awake() override;
  void OnDestroy() override;
  void OnStartServer() override;
  void OnStartHost() override;
  void OnStartClient() override;
  void OnStopServer() override;
  void OnStopHost() override;
  void OnStopClient() override;
  void OnServerConnect(engine::NetworkConnection& connection) override;
  void OnServerSceneChanged(const std::string& sceneName) override;
  void OnClientConnect() override;
  void OnClientDisconnect() override;
  void OnClientError(const std::string& error) override;
  void OnClientChangeScene(const std::string& sceneName, bool additive) override;
  // A joined client in its room closes its loading screen (the host's closes when the
  // match starts the room).
  void OnClientSceneChanged(const std::string& sceneName) override;
  // The program quits: every timed routine of this manager ends.
  void OnApplicationQuit();

 private:
  friend void RegisterTamoNetworkManagerComponents(engine::ComponentTypes& types);

  engine::RoutineHandle StartOwnRoutine(engine::Routine routine, engine::Segment segment,
                                        const std::string& tag);
  engine::Routine ReadyWait();
  bool ClientsReady() const;
  void RequestPublicAddress();
  engine::Routine AwaitPublicAddress();  // the request in _addressRequest

  bool _isLocalHost = false;
  std::string _publicAddress;
  std::shared_ptr<engine::WebRequest> _addressRequest;
  int _quitListener = 0;
  std::string _sceneBeforeChange;  // what currentSceneName was before the change under way
  std::string _routineTag;         // the routines of this manager, so quitting can end them
  std::string _readyWaitTag;       // its ready waits, which also end with the server
};

// Names "TamoNetworkManager" for content with the authored fields of the layer's manager
// (networkAddress, port, maxConnections, onlineScene, offlineScene, playerTemplate,
// spawnableTemplates, playerSpawnMethod, autoCreatePlayer) and its own
// (publicAddressService, dedicatedServerMinClients).
void RegisterTamoNetworkManagerComponents(engine::ComponentTypes& types);

}  // namespace tamo
