#pragma once

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/net/transport/MemoryTransport.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "game/core/GameEvent.h"
#include "game/match/MatchManager.h"
#include "game/match/MatchManagerHud.h"
#include "game/match/MatchManagerSounds.h"
#include "game/match/RoomManager.h"
#include "game/player/PlayerController.h"
#include "game/settings/PreferencesKeys.h"

namespace tamo::matchtest {

inline constexpr const char* kPlayerAsset = "6d61746368706c61796572746573743031";
inline constexpr const char* kEnemyAsset = "6d61746368656e656d7974657374303031";
inline constexpr double kStep = 1.0 / 60.0;

// A networked stand-in for an enemy: the match only needs its handle, id and position.
class TestEnemy : public engine::NetworkBehaviour {};

// What a device's scenes hold. "Online" carries the match (and, when asked for, a room
// manager over `rooms`); "Empty" has nothing.
struct SceneSetup {
  bool withRoomManager = false;
  std::vector<std::string> rooms{"Start", "Room2", "Room3", "Room4"};
  int startPositions = 2;
};

class MatchScenes : public engine::SceneSource {
 public:
  MatchScenes(engine::Runtime& runtime, SceneSetup setup) : _runtime(runtime), _setup(std::move(setup)) {}
  bool SceneExists(const std::string& name) const override { return name == "Online" || name == "Empty"; }
  bool BuildScene(const std::string& name, engine::SceneId scene, std::string&) override {
    if (name != "Online") return true;
    engine::SceneObject* managers = _runtime.CreateObjectInScene("BattleManagers", scene);
    managers->AddComponent<engine::NetworkIdentity>();
    managers->AddComponent<MatchManager>();
    if (_setup.withRoomManager) {
      std::vector<std::vector<std::string>> slots;
      for (const auto& room : _setup.rooms) slots.push_back({room});
      managers->AddComponent<RoomManager>()->SetRoomList(RoomListBuilder::FromSlots(slots));
    }
    return true;
  }

 private:
  engine::Runtime& _runtime;
  SceneSetup _setup;
};

inline engine::SceneObject* MakePlayer(engine::Runtime& runtime, engine::Vector3 position = {}) {
  engine::SceneObject* object = runtime.CreateObject("Player");
  runtime.DontDestroyOnLoad(object);
  object->GetTransform().SetPosition(position);
  object->AddComponent<engine::NetworkIdentity>()->assetId = kPlayerAsset;
  object->AddComponent<PlayerController>();
  return object;
}

inline engine::SceneObject* MakeEnemy(engine::Runtime& runtime, engine::Vector3 position = {}) {
  engine::SceneObject* object = runtime.CreateObject("Enemy");
  object->GetTransform().SetPosition(position);
  object->AddComponent<engine::NetworkIdentity>()->assetId = kEnemyAsset;
  object->AddComponent<TestEnemy>();
  return object;
}

// The network manager of the tests: players made in code, start positions of its own.
class MatchNetManager : public engine::NetworkManager {
 public:
  void OnServerAddPlayer(engine::NetworkConnection& connection) override {
    engine::Transform* start = GetStartPosition();
    engine::SceneObject* player = MakePlayer(runtime(), start ? start->Position() : engine::Vector3{});
    Server().AddPlayerForConnection(connection, player);
  }
};

inline engine::RuntimeConfig ConfigWithSeed(std::uint64_t seed) {
  engine::RuntimeConfig config;
  config.seed = seed;
  return config;
}

// One device: a runtime with the match scenes, a network manager and its log.
struct MatchDevice {
  // `playerId` is the identity the device's player reports (the profile's stored one).
  MatchDevice(engine::MemoryNetwork& network, std::uint64_t seed, const SceneSetup& setup,
              const std::string& playerId)
      : runtime(ConfigWithSeed(seed)), scenes(runtime, setup), log(runtime.Log()) {
    runtime.Prefs().SetString(PreferencesKeys::PlayerId, playerId);
    runtime.Scenes().SetSource(&scenes);
    engine::Runtime::Scope scope(runtime);
    engine::SceneObject* managerObject = runtime.CreateObject("NetworkManager");
    manager = managerObject->AddComponent<MatchNetManager>();
    manager->listenHost = "host";
    manager->networkAddress = "host";
    manager->onlineScene = "Online";
    manager->transportFactory = [&network](const engine::TransportSettings& settings, engine::LogSink& sink) {
      return std::make_unique<engine::MemoryTransport>(network, settings, &sink);
    };
    for (int i = 0; i < setup.startPositions; ++i) {
      engine::SceneObject* start = runtime.CreateObject("Start" + std::to_string(i), managerObject);
      start->GetTransform().SetPosition({10.f * static_cast<float>(i + 1), 0, 5});
      starts.push_back(start);
    }
    Client().RegisterSpawnHandler(kPlayerAsset,
                                  [this](const std::string&, engine::Vector3 position, engine::Quaternion) {
                                    return MakePlayer(runtime, position);
                                  });
    Client().RegisterSpawnHandler(kEnemyAsset,
                                  [this](const std::string&, engine::Vector3 position, engine::Quaternion) {
                                    return MakeEnemy(runtime, position);
                                  });
  }
  ~MatchDevice() { runtime.Log().SetWriter({}); }

  // Registers the start positions with the network manager (a scene change clears them).
  void RegisterStarts() {
    manager->ClearStartPositions();
    for (engine::SceneObject* start : starts) manager->RegisterStartPosition(&start->GetTransform());
  }

  engine::NetworkServer& Server() { return engine::NetworkSession::Of(runtime).Server(); }
  engine::NetworkClient& Client() { return engine::NetworkSession::Of(runtime).Client(); }
  MatchManager* Match() { return MatchManager::Instance(runtime); }
  RoomManager* Rooms() { return RoomManager::Instance(runtime); }
  PlayerController* LocalPlayer() { return PlayerController::Instance(runtime); }
  std::vector<PlayerController*> Players() { return runtime.FindObjectsOfType<PlayerController>(); }
  PlayerController* PlayerWithId(const std::string& id) {
    for (PlayerController* player : Players())
      if (player->playerID.Get() == id) return player;
    return nullptr;
  }
  float GameSpeed() { return MatchManager::GameSpeed(runtime); }
  bool CeaseFire() { return MatchManager::ceaseFire(runtime); }

  // A server-spawned enemy (host only).
  TestEnemy* SpawnEnemy(engine::Vector3 position = {}) {
    engine::Runtime::Scope scope(runtime);
    engine::SceneObject* enemy = MakeEnemy(runtime, position);
    Server().Spawn(enemy);
    return enemy->GetComponent<TestEnemy>();
  }

  engine::Runtime runtime;
  MatchScenes scenes;
  engine::LogCapture log;
  MatchNetManager* manager = nullptr;
  std::vector<engine::SceneObject*> starts;
};

// A host and clients stepped together; clients can join later.
struct MatchSession {
  explicit MatchSession(int clientCount = 1, SceneSetup setup = {}) : _setup(std::move(setup)) {
    host = std::make_unique<MatchDevice>(network, 100, _setup, "host-player");
    for (int i = 0; i < clientCount; ++i) AddDevice();
  }
  // A device whose player is "client-<n>" (n counting from 0), unless named otherwise.
  MatchDevice& AddDevice(std::string playerId = {}) {
    if (playerId.empty()) playerId = "client-" + std::to_string(clients.size());
    clients.push_back(std::make_unique<MatchDevice>(network, 200 + clients.size(), _setup, playerId));
    // The in-memory network delivers by each device's clock: a device made later starts at
    // the others' time, or everything would reach it late by the difference.
    double behind = host->runtime.Clock().UnscaledTime() - clients.back()->runtime.Clock().UnscaledTime();
    if (behind > 0) clients.back()->runtime.Step(behind);
    return *clients.back();
  }
  void Step(int frames = 1) {
    for (int f = 0; f < frames; ++f) {
      host->runtime.Step(kStep);
      for (auto& client : clients) client->runtime.Step(kStep);
    }
  }
  // Starts the host and every client and steps until each player has its record.
  bool Join(int maxFrames = 600) {
    if (!host->manager->StartHost()) return false;
    for (auto& client : clients)
      if (!client->manager->StartClient()) return false;
    if (!StepUntilJoined(maxFrames)) return false;
    host->RegisterStarts();
    return true;
  }
  // Connects one more device to the running match.
  MatchDevice* JoinLate(std::string playerId = {}, int maxFrames = 600) {
    MatchDevice& device = AddDevice(std::move(playerId));
    if (!device.manager->StartClient()) return nullptr;
    return StepUntilJoined(maxFrames) ? &device : nullptr;
  }
  template <class Predicate>
  bool StepUntil(Predicate done, int maxFrames = 600) {
    for (int f = 0; f < maxFrames && !done(); ++f) Step();
    return done();
  }
  bool StepUntilJoined(int maxFrames) {
    for (int f = 0; f < maxFrames && !Joined(); ++f) Step();
    if (!Joined()) return false;
    Step(10);
    return true;
  }
  bool Joined() {
    MatchManager* match = host->Match();
    size_t expected = clients.size() + 1;
    if (!match || match->activePlayers.size() != expected) return false;
    for (auto& client : clients)
      if (!client->Match() || !client->LocalPlayer() || client->Players().size() != expected) return false;
    return host->LocalPlayer() != nullptr;
  }
  MatchManager& Match() { return *host->Match(); }
  // The host's record of a player, or null.
  MatchManager::PlayerData* Record(const std::string& id) {
    for (auto& record : Match().players)
      if (record.playerID == id) return &record;
    return nullptr;
  }
  // Every device's log, for failure messages.
  std::string Logs() {
    std::string text;
    auto dump = [&text](const std::string& who, MatchDevice& device) {
      for (const auto& entry : device.log.Entries()) text += who + ": " + entry.text + "\n";
    };
    dump("host", *host);
    for (size_t i = 0; i < clients.size(); ++i) dump("client" + std::to_string(i), *clients[i]);
    return text;
  }
  // The host's copy of a device's own player.
  PlayerController* ServerCopyOf(MatchDevice& device) {
    PlayerController* local = device.LocalPlayer();
    return local ? host->PlayerWithId(local->playerID.Get()) : nullptr;
  }

  engine::MemoryNetwork network{7};
  std::unique_ptr<MatchDevice> host;
  std::vector<std::unique_ptr<MatchDevice>> clients;

 private:
  SceneSetup _setup;
};

// What a device's HUD and GUI were asked to show by the match and the players.
struct ScreenProbe {
  std::vector<int> kills;
  std::vector<std::string> popups;
  std::vector<std::string> windows;
  std::vector<std::string> xp;  // "prev/cur/next/level"
  int maxLevelCalls = 0;

  // Binds the device's HUD and GUI sinks to a new object owned by the device.
  void Bind(MatchDevice& device) {
    engine::Runtime& runtime = device.runtime;
    engine::Runtime::Scope scope(runtime);
    engine::SceneObject* owner = runtime.CreateObject("Screens");
    runtime.DontDestroyOnLoad(owner);
    MatchHud& hud = MatchHud::Of(runtime);
    hud.hud = owner;
    hud.gui = owner;
    hud.showKills = [this](int value) { kills.push_back(value); };
    hud.openPopup = [this](const std::string& header) { popups.push_back(header); };
    PlayerUiSink& ui = PlayerUiSink::Of(runtime);
    ui.hud.owner = owner;
    ui.hud.UpdateXP = [this](float prev, float cur, float next, int level) {
      xp.push_back(Number(prev) + "/" + Number(cur) + "/" + Number(next) + "/" + std::to_string(level));
    };
    ui.hud.SetMaxLevel = [this] { ++maxLevelCalls; };
    ui.gui.owner = owner;
    ui.gui.OpenWindow = [this](const std::string& header, bool) { windows.push_back(header); };
  }
  static std::string Number(float value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
  }
  std::string LastXp() const { return xp.empty() ? "" : xp.back(); }
};

// Bus events a device received, as "name:arg" texts.
class EventRecorder {
 public:
  EventRecorder(engine::Runtime& runtime, std::vector<std::string> names) {
    engine::Runtime::Scope scope(runtime);
    for (const auto& name : names)
      GameEvent::RegisterToEvent(name, EventCallback("recorder-" + name, [this, name](const std::any& args) {
                                   got.push_back(name + ":" + Text(args));
                                 }));
  }
  static std::string Text(const std::any& args) {
    if (!args.has_value()) return "-";
    if (const auto* u = std::any_cast<std::uint32_t>(&args)) return std::to_string(*u);
    if (const auto* s = std::any_cast<std::string>(&args)) return *s;
    return "?";
  }
  size_t Count(const std::string& text) const {
    return static_cast<size_t>(std::count(got.begin(), got.end(), text));
  }
  std::vector<std::string> got;
};

}  // namespace tamo::matchtest
