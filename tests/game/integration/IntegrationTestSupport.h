#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/net/transport/MemoryNetwork.h"
#include "engine/net/transport/MemoryTransport.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameEvent.h"
#include "game/core/GameSetup.h"
#include "game/match/MatchManager.h"
#include "game/match/MatchManagerHud.h"
#include "game/match/MatchManagerSounds.h"
#include "game/match/RoomListBuilder.h"
#include "game/match/RoomManager.h"
#include "game/match/TamoNetworkManager.h"
#include "game/match/TamoNetworkStartPosition.h"
#include "game/player/PlayerController.h"
#include "game/player/SkillManager.h"

namespace tamo::integrationtest {

using engine::Runtime;
using engine::SceneObject;
using engine::Vector3;

inline constexpr double kStep = 1.0 / 60.0;
inline constexpr const char* kStartRoom = "TestRoom";
// The second room of the test sequence: the shipped test room under another name.
inline constexpr const char* kSecondRoom = "TestRoom2";

// The game's scenes as the content gives them, plus the online scene with the match's
// managers (the app's scene is not part of these tests) and the test room once more as
// the second room.
class GameScenes : public engine::SceneSource {
 public:
  explicit GameScenes(Runtime& runtime) : _runtime(runtime) {}
  // Builds the online scene from the shipped content instead (its room list included).
  bool shippedOnlineScene = false;
  bool SceneExists(const std::string& name) const override {
    return name == TamoNetworkManager::OnlineSceneName || name == kSecondRoom ||
           _runtime.Content().SceneExists(name);
  }
  bool BuildScene(const std::string& name, engine::SceneId scene, std::string& error) override {
    if (name == kSecondRoom) return _runtime.Content().BuildScene(kStartRoom, scene, error);
    if (name != TamoNetworkManager::OnlineSceneName || shippedOnlineScene)
      return _runtime.Content().BuildScene(name, scene, error);
    _runtime.BeginConstruction();
    SceneObject* managers = _runtime.CreateObjectInScene("BattleManagers", scene);
    managers->AddComponent<engine::NetworkIdentity>();
    managers->AddComponent<MatchManager>();
    managers->AddComponent<RoomManager>()->SetRoomList(
        RoomListBuilder::FromSlots({{kStartRoom}, {kSecondRoom}}));
    managers->AddComponent<SkillManager>();  // the shipped skill records
    _runtime.EndConstruction();
    return true;
  }

 private:
  Runtime& _runtime;
};

// What reached a device's HUD, GUI and sound seams.
struct UiRecord {
  std::vector<std::pair<float, float>> hpChanges;  // (max, health)
  std::vector<float> xp;                           // the current experience of each update
  std::vector<int> kills;
  std::vector<std::string> windows;  // windows by header, popups as "popup:<header>"
  int maxLevelCalls = 0;
  int Count(const std::string& window) const {
    return static_cast<int>(std::count(windows.begin(), windows.end(), window));
  }
};

inline engine::RuntimeConfig GameConfig(std::uint64_t seed) {
  engine::RuntimeConfig config;
  config.seed = seed;
  config.contentRoot = std::string(TAMO_SOURCE_DIR) + "/content";
  return config;
}

// One device set up as the game sets itself up, with the shipped content.
struct GameDevice {
  GameDevice(engine::MemoryNetwork& network, std::uint64_t seed, const std::string& playerId)
      : runtime(GameConfig(seed)), scenes(runtime), log(runtime.Log()) {
    Runtime::Scope scope(runtime);
    InstallGame(runtime);
    runtime.Scenes().SetSource(&scenes);
    runtime.Prefs().SetString("playerID", playerId);
    SceneObject* object = runtime.CreateObject("NetworkManager");
    manager = object->AddComponent<TamoNetworkManager>();
    manager->listenHost = "host";
    manager->networkAddress = "host";
    manager->playerTemplate = "templates/Player";
    manager->publicAddressService.clear();
    manager->transportFactory = [&network](const engine::TransportSettings& settings, engine::LogSink& sink) {
      return std::make_unique<engine::MemoryTransport>(network, settings, &sink);
    };
    BindUi();
    GameEvent::RegisterToEvent("SceneLoaded", EventCallback(uiOwner, "record", [this](const std::any& args) {
                                 const std::string* name = std::any_cast<std::string>(&args);
                                 sceneLoaded.push_back(name ? *name : "?");
                               }));
  }
  ~GameDevice() { runtime.Log().SetWriter({}); }

  void BindUi() {
    uiOwner = runtime.CreateObject("Ui");
    runtime.DontDestroyOnLoad(uiOwner);
    PlayerUiSink& sink = PlayerUiSink::Of(runtime);
    sink.hud.owner = uiOwner;
    sink.hud.HPChanged = [this](float max, float health) { ui.hpChanges.emplace_back(max, health); };
    sink.hud.UpdateXP = [this](float, float cur, float, int) { ui.xp.push_back(cur); };
    sink.hud.SetMaxLevel = [this] { ++ui.maxLevelCalls; };
    sink.gui.owner = uiOwner;
    sink.gui.OpenWindow = [this](const std::string& header, bool) { ui.windows.push_back(header); };
    MatchHud& hud = MatchHud::Of(runtime);
    hud.hud = uiOwner;
    hud.showKills = [this](int kills) { ui.kills.push_back(kills); };
    hud.gui = uiOwner;
    hud.openPopup = [this](const std::string& header) { ui.windows.push_back("popup:" + header); };
  }

  engine::NetworkServer& Server() { return engine::NetworkSession::Of(runtime).Server(); }
  engine::NetworkClient& Client() { return engine::NetworkSession::Of(runtime).Client(); }
  MatchManager* Match() { return MatchManager::Instance(runtime); }
  RoomManager* Rooms() { return RoomManager::Instance(runtime); }
  SkillManager* Skills() { return SkillManager::Instance(runtime); }
  PlayerController* LocalPlayer() { return PlayerController::Instance(runtime); }
  std::vector<PlayerController*> Players() { return runtime.FindObjectsOfType<PlayerController>(); }
  PlayerController* PlayerWithId(const std::string& id) {
    for (PlayerController* player : Players())
      if (player->playerID.Get() == id) return player;
    return nullptr;
  }
  bool HasScene(const std::string& name) {
    const engine::Scene* scene = runtime.Scenes().GetSceneByName(name);
    return scene && scene->isLoaded;
  }
  size_t SceneLoadedCount(const std::string& name) const {
    return static_cast<size_t>(std::count(sceneLoaded.begin(), sceneLoaded.end(), name));
  }
  // The names of this device's acquired skills with their levels ("Thick Skin:1").
  std::vector<std::string> Acquired() {
    std::vector<std::string> names;
    if (SkillManager* skills = Skills())
      for (const auto& skill : skills->AcquiredSkills)
        names.push_back(skill->Name + ":" + std::to_string(skill->CurrentLevel));
    return names;
  }
  // Runs a call with this device current, as its frame would.
  template <class F>
  void Do(F&& call) {
    Runtime::Scope scope(runtime);
    call();
  }

  Runtime runtime;
  GameScenes scenes;
  engine::LogCapture log;
  TamoNetworkManager* manager = nullptr;
  SceneObject* uiOwner = nullptr;
  UiRecord ui;
  std::vector<std::string> sceneLoaded;
};

// A host ("host") and clients ("client0", ...) over the in-memory transport, as the game
// starts them: the host hosts, each client joins the host's address.
struct GameSession {
  explicit GameSession(int clientCount = 2, bool shippedOnlineScene = false)
      : _shippedOnlineScene(shippedOnlineScene) {
    host = std::make_unique<GameDevice>(network, 100, "host");
    host->scenes.shippedOnlineScene = shippedOnlineScene;
    for (int i = 0; i < clientCount; ++i) AddClient();
  }
  // A device switched on later runs on its own from then on; the memory network carries
  // packets by the sender's clock, so the newcomer's clock is brought up to the others'.
  GameDevice& AddClient() {
    int index = static_cast<int>(clients.size());
    clients.push_back(std::make_unique<GameDevice>(network, 200 + index, "client" + std::to_string(index)));
    GameDevice& device = *clients.back();
    device.scenes.shippedOnlineScene = _shippedOnlineScene;
    while (device.runtime.Clock().UnscaledTime() < host->runtime.Clock().UnscaledTime())
      device.runtime.Step(kStep);
    return device;
  }
  std::vector<GameDevice*> Devices() {
    std::vector<GameDevice*> all{host.get()};
    for (auto& client : clients) all.push_back(client.get());
    return all;
  }
  void Step(int frames = 1) {
    for (int f = 0; f < frames; ++f)
      for (GameDevice* device : Devices()) device->runtime.Step(kStep);
  }
  void StepSeconds(double seconds) { Step(static_cast<int>(seconds / kStep + 0.5)); }
  template <class F>
  bool StepUntil(F&& done, int maxFrames = 900) {
    for (int f = 0; f < maxFrames; ++f) {
      if (done()) return true;
      Step();
    }
    return done();
  }

  // The host is up with the start room on top of the online scene and has told the match.
  bool HostInStartRoom() {
    return StepUntil([&] { return host->HasScene(kStartRoom) && host->SceneLoadedCount(kStartRoom) > 0; });
  }
  // The device's client has its room, is ready, and its player has registered on the server.
  bool Joined(GameDevice& device, const std::string& id) {
    return device.HasScene(kStartRoom) && device.Client().IsReady() && device.LocalPlayer() &&
           host->Match() && host->Match()->GetPlayerData(id).player.IsAlive();
  }
  bool JoinClient(size_t index) {
    GameDevice& device = *clients[index];
    if (!device.manager->JoinGame("host")) return false;
    return StepUntil([&] { return Joined(device, "client" + std::to_string(index)); });
  }
  // Every device sees every player with its identity.
  bool AllSeeAll() {
    size_t expected = Devices().size();
    for (GameDevice* device : Devices()) {
      std::vector<PlayerController*> players = device->Players();
      if (players.size() != expected) return false;
      for (PlayerController* player : players)
        if (player->playerID.Get().empty()) return false;
    }
    return true;
  }
  // Host and every client in the start room, each player registered and seen everywhere.
  void Start() {
    ASSERT_TRUE(host->manager->HostGame());
    ASSERT_TRUE(HostInStartRoom());
    for (size_t i = 0; i < clients.size(); ++i) ASSERT_TRUE(JoinClient(i)) << "client" << i;
    ASSERT_TRUE(StepUntil([&] { return AllSeeAll(); }));
    Step(10);
  }
  // What the room start sequence leaves behind: the fight is on.
  void BeginFight() {
    host->Do([&] { host->Match()->matchStarted = true; });
    Step(5);
  }

  PlayerController* ServerCopy(const std::string& id) { return host->PlayerWithId(id); }
  PlayerController* OwnCopy(int client) { return clients[client]->LocalPlayer(); }
  void Damage(const std::string& id, float amount) {
    host->Do([&] { ServerCopy(id)->CmdTakeDamage(amount); });
  }

  bool _shippedOnlineScene = false;
  engine::MemoryNetwork network{11};
  std::unique_ptr<GameDevice> host;
  std::vector<std::unique_ptr<GameDevice>> clients;
};

}  // namespace tamo::integrationtest
