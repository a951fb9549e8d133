#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/SyncVar.h"
#include "engine/scene/SceneManager.h"
#include "game/gui/GuiPort.h"
#include "game/match/MatchManager.h"
#include "game/match/RoomManager.h"
#include "game/match/TamoNetworkManager.h"
#include "game/match/TamoNetworkStartPosition.h"
#include "tests/game/support/GameDevices.h"

namespace tamo::netmanagertest {

using engine::Runtime;
using engine::SceneObject;
using engine::Vector3;

inline constexpr const char* Online = "BattleManagers";
inline constexpr const char* PlayerAsset = "5d1e0c7a9b3f4e21a6c8d0f2b4e6a8c0";

// The player object of these tests: networked, nothing more.
class TestPlayer : public engine::NetworkBehaviour {
 public:
  engine::SyncVar<int> health{this, 100};
};

inline SceneObject* MakePlayer(Runtime& runtime, Vector3 position) {
  SceneObject* object = runtime.CreateObject("Player");
  runtime.DontDestroyOnLoad(object);  // players stay across single scene changes
  object->GetTransform().SetPosition(position);
  object->AddComponent<engine::NetworkIdentity>()->assetId = PlayerAsset;
  object->AddComponent<TestPlayer>();
  return object;
}

// The authored world of the tests: the online scene with the match's managers, and
// rooms with start points. Each device keeps its own copy, as each has its own content.
struct World {
  std::vector<std::vector<std::string>> slots{{"Room1"}, {"Room2"}, {"Room3"}};
  std::map<std::string, std::vector<Vector3>> starts{
      {"Room1", {{1, 0, 1}, {1, 0, 2}}}, {"Room2", {{2, 0, 1}, {2, 0, 2}}}, {"Room3", {{3, 0, 1}}}};
  bool withMatchManager = true;
  int authoredRoomIndex = 1;
};

class WorldScenes : public engine::SceneSource {
 public:
  WorldScenes(Runtime& runtime, World world) : _runtime(runtime), _world(std::move(world)) {}
  bool SceneExists(const std::string& name) const override {
    return name == Online || _world.starts.contains(name);
  }
  bool BuildScene(const std::string& name, engine::SceneId scene, std::string&) override {
    if (name == Online) {
      SceneObject* managers = _runtime.CreateObjectInScene("Managers", scene);
      managers->SetActive(false);  // wakes with its fields set
      managers->AddComponent<engine::NetworkIdentity>();
      if (_world.withMatchManager) managers->AddComponent<MatchManager>();
      RoomManager* rooms = managers->AddComponent<RoomManager>();
      rooms->SetRoomList(RoomListBuilder::FromSlots(_world.slots));
      rooms->SetAuthoredRoomIndex(_world.authoredRoomIndex);
      managers->SetActive(true);
      return true;
    }
    int k = 0;
    for (const Vector3& at : _world.starts.at(name)) {
      SceneObject* start = _runtime.CreateObjectInScene(name + "-Start" + std::to_string(k++), scene);
      start->GetTransform().SetPosition(at);
      start->AddComponent<Networking::TamoNetworkStartPosition>();
    }
    return true;
  }

 private:
  Runtime& _runtime;
  World _world;
};

// The game's manager with players made in code instead of from a template.
using TestNetworkManager = gametest::CodePlayersManager<TamoNetworkManager, MakePlayer>;

// What the GUI and HUD halves of the seam were asked to do, in order.
struct GuiRecorder {
  std::vector<std::string> calls;
  void Attach(Runtime& runtime, SceneObject* gui, SceneObject* hud) {
    GuiPort& port = GuiPort::Of(runtime);
    port.gui.owner = gui;
    port.gui.showLoadingScreen = [this] { calls.push_back("ShowLoading"); };
    port.gui.hideLoadingScreen = [this] { calls.push_back("HideLoading"); };
    port.gui.switchToMainMenu = [this] { calls.push_back("MainMenu"); };
    port.gui.showMessage = [this](const std::string& name, const std::string& text, float seconds) {
      calls.push_back("Message " + name + " [" + text + "] " + std::to_string(static_cast<int>(seconds)));
    };
    port.hud.owner = hud;
    port.hud.setAddressLabel = [this](const std::string& text) { calls.push_back("Label " + text); };
  }
  size_t Count(const std::string& call) const {
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
  }
};

struct Device : gametest::Device<TestNetworkManager> {
  Device(engine::MemoryNetwork& network, std::uint64_t seed, const World& world)
      : gametest::Device<TestNetworkManager>(gametest::DeviceConfig(seed)), scenes(runtime, world) {
    runtime.Scenes().SetSource(&scenes);
    Runtime::Scope scope(runtime);
    AddManager(network);
    manager->publicAddressService.clear();  // no requests unless a test wants them
    SpawnInCode(PlayerAsset, MakePlayer);
    listener = runtime.CreateObject("Listener");
    runtime.DontDestroyOnLoad(listener);
    RecordSceneLoaded(listener);
  }

  std::vector<std::string> SceneNames() {
    std::vector<std::string> names;
    for (const engine::Scene& scene : runtime.Scenes().LoadedScenes()) names.push_back(scene.name);
    return names;
  }
  std::vector<Networking::TamoNetworkStartPosition*> StartsOf(const std::string& scene) {
    std::vector<Networking::TamoNetworkStartPosition*> found;
    for (auto* start : runtime.FindObjectsOfType<Networking::TamoNetworkStartPosition>())
      if (start->sceneName() == scene) found.push_back(start);
    return found;
  }
  // The scene names of the manager's start positions, in order.
  std::vector<std::string> RegisteredStarts() {
    std::vector<std::string> names;
    for (engine::Transform* start : manager->startPositions()) names.push_back(start->Owner().Name());
    return names;
  }
  engine::NetworkConnection* RemoteConnection(size_t index) {
    std::vector<engine::NetworkConnection*> remote;
    for (auto* connection : Server().Connections())
      if (!connection->IsLocal()) remote.push_back(connection);
    return index < remote.size() ? remote[index] : nullptr;
  }

  WorldScenes scenes;
  SceneObject* listener = nullptr;
};

// A host (or a dedicated server) and clients over the in-memory transport.
struct Session : gametest::Session<Device> {
  explicit Session(int clientCount = 2, const World& world = {}) : gametest::Session<Device>(7) {
    host = std::make_unique<Device>(network, 100, world);
    for (int i = 0; i < clientCount; ++i) AddClient(std::make_unique<Device>(network, 200 + i, world));
  }
  // The host is up with the start room loaded on top of the online scene.
  bool HostInStartRoom() {
    return StepUntil([&] { return host->HasScene("Room1") && host->SceneLoadedCount("Room1") > 0; });
  }
  bool ClientInRoom(size_t index, const std::string& room) {
    Device& client = *clients[index];
    return StepUntil(
        [&] { return client.HasScene(room) && client.Client().IsReady() && client.Client().LocalPlayer(); });
  }
  // What the match flow does to move on: the next index, loaded on top.
  void ServerToNextRoom() {
    host->Do([&] {
      RoomManager* rooms = host->Rooms();
      rooms->IncreaseRoomIndex();
      host->manager->loadSceneMode = engine::LoadSceneMode::Additive;
      host->manager->ServerChangeScene(rooms->GetRoom(rooms->currentRoomIndex));
    });
  }
};

}  // namespace tamo::netmanagertest
