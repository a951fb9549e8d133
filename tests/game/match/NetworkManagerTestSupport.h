#pragma once

#include <gtest/gtest.h>

#include <any>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/net/SyncVar.h"
#include "engine/net/transport/MemoryNetwork.h"
#include "engine/net/transport/MemoryTransport.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameEvent.h"
#include "game/match/MatchManager.h"
#include "game/match/RoomManager.h"
#include "game/match/TamoNetworkManager.h"
#include "game/match/TamoNetworkStartPosition.h"

namespace tamo::netmanagertest {

using engine::Runtime;
using engine::SceneObject;
using engine::Vector3;

inline constexpr double Step = 1.0 / 60.0;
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

inline engine::RuntimeConfig ConfigWithSeed(std::uint64_t seed) {
  engine::RuntimeConfig config;
  config.seed = seed;
  return config;
}

// The authored world of the tests: the online scene with the match's managers, and
// rooms with start points.
struct World {
  std::vector<std::vector<std::string>> slots{{"Room1"}, {"Room2"}, {"Room3"}};
  std::map<std::string, std::vector<Vector3>> starts{
      {"Room1", {{1, 0, 1}, {1, 0, 2}}}, {"Room2", {{2, 0, 1}, {2, 0, 2}}}, {"Room3", {{3, 0, 1}}}};
  bool withMatchManager = true;
  int authoredRoomIndex = 1;
};

class WorldScenes : public engine::SceneSource {
 public:
  WorldScenes(Runtime& runtime, const World& world) : _runtime(runtime), _world(world) {}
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
  const World& _world;
};

// The game's manager with players made in code instead of from a template.
class TestNetworkManager : public TamoNetworkManager {
 public:
  void OnServerAddPlayer(engine::NetworkConnection& connection) override {
    engine::Transform* start = GetStartPosition();
    SceneObject* player = MakePlayer(runtime(), start ? start->Position() : Vector3{});
    Server().AddPlayerForConnection(connection, player);
  }
};

// What the GUI and HUD halves of the seam were asked to do, in order.
struct GuiRecorder {
  std::vector<std::string> calls;
  void Attach(Runtime& runtime, SceneObject* gui, SceneObject* hud) {
    NetworkGuiLink& link = NetworkGuiLink::Of(runtime);
    link.gui = gui;
    link.showLoadingScreen = [this] { calls.push_back("ShowLoading"); };
    link.hideLoadingScreen = [this] { calls.push_back("HideLoading"); };
    link.switchToMainMenu = [this] { calls.push_back("MainMenu"); };
    link.showMessage = [this](const std::string& name, const std::string& text, float seconds) {
      calls.push_back("Message " + name + " [" + text + "] " + std::to_string(static_cast<int>(seconds)));
    };
    link.hud = hud;
    link.setAddressLabel = [this](const std::string& text) { calls.push_back("Label " + text); };
  }
  size_t Count(const std::string& call) const {
    return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
  }
};

struct Device {
  Device(engine::MemoryNetwork& network, std::uint64_t seed, const World& world)
      : runtime(ConfigWithSeed(seed)), scenes(runtime, world), log(runtime.Log()) {
    runtime.Scenes().SetSource(&scenes);
    Runtime::Scope scope(runtime);
    SceneObject* object = runtime.CreateObject("NetworkManager");
    manager = object->AddComponent<TestNetworkManager>();
    manager->listenHost = "host";
    manager->networkAddress = "host";
    manager->publicAddressService.clear();  // no requests unless a test wants them
    manager->transportFactory = [&network](const engine::TransportSettings& settings, engine::LogSink& sink) {
      return std::make_unique<engine::MemoryTransport>(network, settings, &sink);
    };
    Client().RegisterSpawnHandler(PlayerAsset,
                                  [this](const std::string&, Vector3 position, engine::Quaternion) {
                                    return MakePlayer(runtime, position);
                                  });
    listener = runtime.CreateObject("Listener");
    runtime.DontDestroyOnLoad(listener);
    GameEvent::RegisterToEvent("SceneLoaded", EventCallback(listener, "record", [this](const std::any& args) {
                                 const std::string* name = std::any_cast<std::string>(&args);
                                 sceneLoaded.push_back(name ? *name : "?");
                               }));
  }
  ~Device() { runtime.Log().SetWriter({}); }

  engine::NetworkServer& Server() { return engine::NetworkSession::Of(runtime).Server(); }
  engine::NetworkClient& Client() { return engine::NetworkSession::Of(runtime).Client(); }
  RoomManager* Rooms() { return RoomManager::Instance(runtime); }
  bool HasScene(const std::string& name) {
    const engine::Scene* scene = runtime.Scenes().GetSceneByName(name);
    return scene && scene->isLoaded;
  }
  std::vector<std::string> SceneNames() {
    std::vector<std::string> names;
    for (const engine::Scene& scene : runtime.Scenes().LoadedScenes()) names.push_back(scene.name);
    return names;
  }
  size_t SceneLoadedCount(const std::string& name) const {
    return static_cast<size_t>(std::count(sceneLoaded.begin(), sceneLoaded.end(), name));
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
  // Runs a call with this device current, as the frame would.
  template <class F>
  void Do(F&& call) {
    Runtime::Scope scope(runtime);
    call();
  }

  Runtime runtime;
  WorldScenes scenes;
  engine::LogCapture log;
  TestNetworkManager* manager = nullptr;
  SceneObject* listener = nullptr;
  std::vector<std::string> sceneLoaded;  // "SceneLoaded" arguments as this device's bus delivered them
};

// A host (or a dedicated server) and clients over the in-memory transport.
struct Session {
  explicit Session(int clientCount = 2, World w = {}) : world(std::move(w)) {
    host = std::make_unique<Device>(network, 100, world);
    for (int i = 0; i < clientCount; ++i)
      clients.push_back(std::make_unique<Device>(network, 200 + i, world));
  }
  void StepFrames(int frames = 1) {
    for (int f = 0; f < frames; ++f) {
      host->runtime.Step(Step);
      for (auto& client : clients) client->runtime.Step(Step);
    }
  }
  // Steps until `done` holds (at most `maxFrames`); tells whether it did.
  template <class F>
  bool StepUntil(F&& done, int maxFrames = 600) {
    for (int f = 0; f < maxFrames; ++f) {
      if (done()) return true;
      StepFrames();
    }
    return done();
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

  World world;
  engine::MemoryNetwork network{7};
  std::unique_ptr<Device> host;
  std::vector<std::unique_ptr<Device>> clients;
};

}  // namespace tamo::netmanagertest
