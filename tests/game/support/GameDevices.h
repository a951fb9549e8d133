#pragma once

// Several devices of the game in one test process: a host and clients, each a Runtime of
// its own, talking over the in-memory network and stepped together frame by frame.
//
//   struct MyDevice : gametest::Device<MyManager> { ... its scenes, its stand-ins ... };
//   struct MySession : gametest::Session<MyDevice> { ... how its devices join ... };
//
// A test folder keeps only what is its own (scenes, player objects, join rules) and gets
// device wiring, stepping, clock alignment, log capture and lookups from here.

#include <algorithm>
#include <any>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/net/transport/MemoryNetwork.h"
#include "engine/net/transport/MemoryTransport.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "game/core/GameEvent.h"
#include "game/match/MatchManager.h"
#include "game/match/RoomManager.h"
#include "game/player/PlayerController.h"
#include "game/player/SkillManager.h"
#include "game/settings/ProfileManager.h"

namespace tamo::gametest {

// One frame of every device; tests drive the clocks by hand, never by wall time.
inline constexpr double kFrameStep = 1.0 / 60.0;

// The content folder of the game, as shipped.
inline std::string GameContentRoot() { return std::string(TAMO_SOURCE_DIR) + "/content"; }

// Each device gets its own seed, so a run is repeatable but devices do not mirror each other.
// With a preferences file the device keeps what it stores, for a device made again on it.
inline engine::RuntimeConfig DeviceConfig(std::uint64_t seed, std::filesystem::path contentRoot = {},
                                          std::filesystem::path preferencesFile = {}) {
  engine::RuntimeConfig config;
  config.seed = seed;
  if (!contentRoot.empty()) config.contentRoot = std::move(contentRoot);
  config.preferencesFile = std::move(preferencesFile);
  return config;
}

// The profile secret a test device of this identity proves it with: one per identity, so a
// device made again under the same identity is a genuine rejoin.
inline std::string TestSecretFor(const std::string& playerId) {
  std::string secret = "test-secret:" + playerId;
  secret.resize(32, '.');
  return secret;
}

// Makes a player (or any spawnable object) on a device at a position.
using MakeObject = engine::SceneObject* (*)(engine::Runtime&, engine::Vector3);

// A network manager whose server makes players in code, at the next start position,
// instead of from a content template.
template <class Base, MakeObject MakePlayer>
class CodePlayersManager : public Base {
 public:
  void OnServerAddPlayer(engine::NetworkConnection& connection) override {
    engine::Transform* start = this->GetStartPosition();
    engine::SceneObject* player = MakePlayer(this->runtime(), start ? start->Position() : engine::Vector3{});
    this->Server().AddPlayerForConnection(connection, player);
  }
};

// One device: its runtime, its captured log, its network manager and the lookups tests
// need. A folder's device derives from this and adds its scenes and stand-ins.
template <class Manager>
class Device {
 public:
  explicit Device(const engine::RuntimeConfig& config) : runtime(config), log(runtime.Log()) {}
  // The capture goes before the runtime, whose teardown may still write.
  ~Device() { runtime.Log().SetWriter({}); }
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Creates the network manager. Every device listens at and connects to "host" on the
  // shared in-memory network. Call with the device current.
  void AddManager(engine::MemoryNetwork& network) {
    manager = runtime.CreateObject("NetworkManager")->template AddComponent<Manager>();
    manager->listenHost = "host";
    manager->networkAddress = "host";
    manager->transportFactory = [&network](const engine::TransportSettings& settings, engine::LogSink& sink) {
      return std::make_unique<engine::MemoryTransport>(network, settings, &sink);
    };
  }

  // The client makes the server's objects of `assetId` in code too.
  void SpawnInCode(const std::string& assetId, MakeObject make) {
    Client().RegisterSpawnHandler(
        assetId, [this, make](const std::string&, engine::Vector3 position, engine::Quaternion) {
          return make(runtime, position);
        });
  }

  // A start position placed by hand: under `parent`, or else kept through scene loads itself.
  engine::SceneObject* AddStart(engine::Vector3 position, engine::SceneObject* parent = nullptr) {
    engine::SceneObject* start = runtime.CreateObject("Start" + std::to_string(starts.size()), parent);
    if (!parent) runtime.DontDestroyOnLoad(start);
    start->GetTransform().SetPosition(position);
    starts.push_back(start);
    return start;
  }
  // A server's scene change forgets the registered start positions: register them again
  // once it has begun.
  void RegisterStarts() {
    manager->ClearStartPositions();
    for (engine::SceneObject* start : starts) manager->RegisterStartPosition(&start->GetTransform());
  }

  // Keeps the "SceneLoaded" arguments this device's bus delivers, for as long as `owner`
  // lives. Call with the device current.
  void RecordSceneLoaded(engine::SceneObject* owner) {
    GameEvent::RegisterToEvent("SceneLoaded", EventCallback(owner, "record", [this](const std::any& args) {
                                 const std::string* name = std::any_cast<std::string>(&args);
                                 sceneLoaded.push_back(name ? *name : "?");
                               }));
  }
  size_t SceneLoadedCount(const std::string& name) const {
    return static_cast<size_t>(std::count(sceneLoaded.begin(), sceneLoaded.end(), name));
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
  PlayerController* PlayerWithNetId(std::uint32_t netId) {
    for (PlayerController* player : Players())
      if (player->NetId() == netId) return player;
    return nullptr;
  }
  bool HasScene(const std::string& name) {
    const engine::Scene* scene = runtime.Scenes().GetSceneByName(name);
    return scene && scene->isLoaded;
  }
  // Runs a call with this device current, as its frame would.
  template <class F>
  void Do(F&& call) {
    engine::Runtime::Scope scope(runtime);
    call();
  }

  engine::Runtime runtime;
  engine::LogCapture log;
  Manager* manager = nullptr;
  std::vector<engine::SceneObject*> starts;
  std::vector<std::string> sceneLoaded;  // "SceneLoaded" arguments, once RecordSceneLoaded ran
};

// A host and clients on one in-memory network, stepped together: the host first, then
// the clients in order, one frame each per step.
template <class D>
class Session {
 public:
  explicit Session(std::uint64_t networkSeed) : network(networkSeed) {}

  // Adds a client. The in-memory network delivers by each device's clock, so a device made
  // after the others have run is brought up to their time first, or everything would
  // reach it late by the difference.
  D& AddClient(std::unique_ptr<D> device) {
    if (host)
      while (device->runtime.Clock().UnscaledTime() < host->runtime.Clock().UnscaledTime())
        device->runtime.Step(kFrameStep);
    clients.push_back(std::move(device));
    return *clients.back();
  }
  std::vector<D*> Devices() {
    std::vector<D*> all{host.get()};
    for (auto& client : clients) all.push_back(client.get());
    return all;
  }

  void Step(int frames = 1) {
    for (int f = 0; f < frames; ++f)
      for (D* device : Devices()) device->runtime.Step(kFrameStep);
  }
  void StepSeconds(double seconds) { Step(static_cast<int>(seconds / kFrameStep + 0.5)); }
  // Steps until `done` holds, at most `maxFrames` frames; tells whether it came to hold.
  template <class F>
  bool StepUntil(F&& done, int maxFrames) {
    for (int f = 0; f < maxFrames; ++f) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  template <class F>
  bool StepUntil(F&& done) {
    return StepUntil(std::forward<F>(done), stepLimit);
  }

  // Every device's log, for failure messages.
  std::string Logs() {
    std::string text;
    auto dump = [&text](const std::string& who, D& device) {
      for (const auto& entry : device.log.Entries()) text += who + ": " + entry.text + "\n";
    };
    dump("host", *host);
    for (size_t i = 0; i < clients.size(); ++i) dump("client" + std::to_string(i), *clients[i]);
    return text;
  }

  engine::MemoryNetwork network;
  std::unique_ptr<D> host;
  std::vector<std::unique_ptr<D>> clients;
  int stepLimit = 600;  // frames StepUntil waits by default
};

}  // namespace tamo::gametest
