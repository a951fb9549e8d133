#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkManager.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameEvent.h"
#include "game/gui/GuiPort.h"
#include "game/match/MatchManager.h"
#include "game/match/RoomManager.h"
#include "game/player/PlayerController.h"
#include "game/settings/PreferencesKeys.h"
#include "tests/game/support/GameDevices.h"

namespace tamo::matchtest {

inline constexpr const char* kPlayerAsset = "6d61746368706c61796572746573743031";
inline constexpr const char* kEnemyAsset = "6d61746368656e656d7974657374303031";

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
using MatchNetManager = gametest::CodePlayersManager<engine::NetworkManager, MakePlayer>;

// One device: a runtime with the match scenes, a network manager and its log.
struct MatchDevice : gametest::Device<MatchNetManager> {
  // `playerId` is the identity the device's player reports (the profile's stored one).
  MatchDevice(engine::MemoryNetwork& network, std::uint64_t seed, const SceneSetup& setup,
              const std::string& playerId)
      : Device(gametest::DeviceConfig(seed)), scenes(runtime, setup) {
    runtime.Prefs().SetString(PreferencesKeys::PlayerId, playerId);
    ProfileManager::SetSecret(runtime, gametest::TestSecretFor(playerId));
    runtime.Scenes().SetSource(&scenes);
    engine::Runtime::Scope scope(runtime);
    AddManager(network);
    manager->onlineScene = "Online";
    for (int i = 0; i < setup.startPositions; ++i)
      AddStart({10.f * static_cast<float>(i + 1), 0, 5}, &manager->Owner());
    SpawnInCode(kPlayerAsset, MakePlayer);
    SpawnInCode(kEnemyAsset, MakeEnemy);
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

  MatchScenes scenes;
};

// A host and clients stepped together; clients can join later.
struct MatchSession : gametest::Session<MatchDevice> {
  explicit MatchSession(int clientCount = 1, SceneSetup setup = {}) : Session(7), _setup(std::move(setup)) {
    host = std::make_unique<MatchDevice>(network, 100, _setup, "host-player");
    for (int i = 0; i < clientCount; ++i) AddDevice();
  }
  // A device whose player is "client-<n>" (n counting from 0), unless named otherwise.
  MatchDevice& AddDevice(std::string playerId = {}) {
    if (playerId.empty()) playerId = "client-" + std::to_string(clients.size());
    return AddClient(std::make_unique<MatchDevice>(network, 200 + clients.size(), _setup, playerId));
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
  bool StepUntilJoined(int maxFrames) {
    if (!StepUntil([this] { return Joined(); }, maxFrames)) return false;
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
  // The host's copy of a device's own player.
  PlayerController* ServerCopyOf(MatchDevice& device) {
    PlayerController* local = device.LocalPlayer();
    return local ? host->PlayerWithId(local->playerID.Get()) : nullptr;
  }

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
    GuiPort& ui = GuiPort::Of(runtime);
    ui.hud.owner = owner;
    ui.gui.owner = owner;
    ui.hud.showKills = [this](int value) { kills.push_back(value); };
    ui.gui.openPopup = [this](const std::string& header) { popups.push_back(header); };
    ui.hud.updateXp = [this](float prev, float cur, float next, int level) {
      xp.push_back(Number(prev) + "/" + Number(cur) + "/" + Number(next) + "/" + std::to_string(level));
    };
    ui.hud.setMaxLevel = [this] { ++maxLevelCalls; };
    ui.gui.openWindow = [this](const std::string& header, bool) { windows.push_back(header); };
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
