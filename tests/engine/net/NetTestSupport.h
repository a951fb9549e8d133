/*
 * Gives the network tests a whole multiplayer game in one process: devices that each own a
 * runtime, a manager and a log, joined by an in-memory network. Session owns the network and the
 * devices and steps them at a fixed rate, the host before the clients. Join starts everyone and
 * steps until each device shows every player; from then on a test acts on one device, steps, and
 * looks at another. Scenes and players are built in code on each device, and the test behaviours
 * record their hooks, calls and events in plain vectors for the tests to read.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkMethods.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/net/NetworkTransform.h"
#include "engine/net/SyncList.h"
#include "engine/net/SyncVar.h"
#include "engine/net/transport/MemoryTransport.h"
#include "engine/scene/SceneManager.h"

namespace tamo::engine::nettest {

// Ties the two ends of a player spawn together: MakePlayer puts it on the identity, and each
// Device registers its spawn handler under it.
inline constexpr const char* kPlayerAsset = "0123456789abcdef0123456789abcdef";
// The server's snapshots carry positions on a grid: a copy is within half a step of them.
inline constexpr float kPositionTolerance = SnapshotPose::kPositionStep / 2 + 1e-4f;

// The networked behaviour of the test player: a variable of each kind the tests need.
class TestPlayer : public NetworkBehaviour {
 public:
  // One run of the health hook, kept so that a test can check the order, the values and where the
  // change came from.
  struct HookCall {
    float oldValue;
    float newValue;
    float fieldInside;  // what the variable read while the hook ran
    SyncOrigin origin;
  };

  // A Command is called on a client's copy and runs its member function on the server's.
  // CmdDamage(30) at full health makes the server set health to 70, and the variable then carries
  // that to the clients.
  SyncVar<float> health{this, 100.f, &TestPlayer::OnHealth};
  SyncVar<int> level{this, 0, NetRange<int>{0, 10}};
  SyncVar<std::string> playerName{this, std::string()};
  SyncList<int> items{this, &TestPlayer::OnItem};
  Command<float> CmdDamage{this, "CmdDamage", &TestPlayer::CmdDamageServer};
  Command<std::string> CmdSetName{this, "CmdSetName", &TestPlayer::CmdSetNameServer};
  ClientRpc<int> RpcPing{this, "RpcPing", &TestPlayer::OnPing};
  TargetRpc<std::string> TargetRpcNote{this, "TargetRpcNote", &TestPlayer::OnNote};
  // Given by hand and broadcast to everyone, as pausing is.
  Command<bool> CmdPause{this, "CmdPause", &TestPlayer::CmdPauseServer, kHumanRate};
  // Refused by the server code that runs it unless it names "ok".
  Command<std::string> CmdPick{this, "CmdPick", &TestPlayer::CmdPickServer};

  std::vector<HookCall> hooks;
  std::vector<std::string> itemOps;
  std::vector<int> pings;
  std::vector<std::string> notes;
  bool reassignInHook = false;
  int startedLocalPlayer = 0;

  void OnHealth(float oldValue, float newValue, SyncOrigin origin) {
    // Recorded before any reassignment below, so each entry shows the variable as this change left
    // it.
    hooks.push_back({oldValue, newValue, health.Get(), origin});
    if (reassignInHook) health = newValue - 1;  // must not recurse
  }
  void OnItem(SyncListOp op, std::size_t index, const int&, const int& item) {
    // Written as operation:index:item, so operation 0 at index 2 with item 7 gives "0:2:7". The
    // replaced item is not recorded.
    itemOps.push_back(std::to_string(static_cast<int>(op)) + ":" + std::to_string(index) + ":" +
                      std::to_string(item));
  }
  // Runs inside the command's server side, for tests of what that code may do.
  std::function<void()> onDamage;
  void CmdDamageServer(float amount) {
    // Health changes before the callback runs, so a test's onDamage sees the reduced value.
    health = health.Get() - amount;
    if (onDamage) onDamage();
  }
  void CmdSetNameServer(std::string value) { playerName = value; }
  std::function<void()> onPing;
  void OnPing(int value) {
    pings.push_back(value);
    if (onPing) onPing();
  }
  void OnNote(std::string text) { notes.push_back(text); }
  // Answers the command with a broadcast: pausing shows up as a 1 in pings on the clients,
  // resuming as a 0.
  void CmdPauseServer(bool paused) { RpcPing(paused ? 1 : 0); }
  std::vector<std::string> picks;
  void CmdPickServer(std::string name) {
    // Returns at once, so a refused name never reaches picks.
    if (name != "ok") return RefuseCommand("CmdPick refused for " + Describe(), name);
    picks.push_back(name);
  }
  void OnStartLocalPlayer() override { ++startedLocalPlayer; }
};

// A networked object placed in a scene.
class TestDoor : public NetworkBehaviour {
 public:
  SyncVar<bool> open{this, false};
};

// Used by the server to make a player and by the clients' spawn handler to make its copy, so both
// sides carry the same components in the same order. The object is not on the network until the
// server spawns it.
inline SceneObject* MakePlayer(Runtime& runtime, Vector3 position = {}) {
  SceneObject* object = runtime.CreateObject("Player");
  runtime.DontDestroyOnLoad(object);  // players stay across single scene changes
  object->GetTransform().SetPosition(position);
  object->AddComponent<NetworkIdentity>()->assetId = kPlayerAsset;
  object->AddComponent<TestPlayer>();
  object->AddComponent<NetworkTransform>();
  return object;
}

// Scenes built in code: "Online" with a door, "Room" with another door, "Empty".
class TestScenes : public SceneSource {
 public:
  explicit TestScenes(Runtime& runtime) : _runtime(runtime) {}
  bool SceneExists(const std::string& name) const override {
    return name == "Online" || name == "Room" || name == "Empty";
  }
  bool BuildScene(const std::string& name, SceneId scene, std::string&) override {
    // An empty scene counts as built; returning false would report a failure.
    if (name == "Empty") return true;
    // The names differ so that a lookup of "Door" finds nothing in "Room".
    SceneObject* door = _runtime.CreateObjectInScene(name == "Online" ? "Door" : "RoomDoor", scene);
    door->AddComponent<NetworkIdentity>();
    door->AddComponent<TestDoor>();
    return true;
  }

 private:
  Runtime& _runtime;
};

// The manager of the tests: players made in code (spawn handlers on the clients).
class TestManager : public NetworkManager {
 public:
  std::vector<std::string> events;
  void OnServerAddPlayer(NetworkConnection& connection) override {
    // Start positions are optional: without one the player appears at the origin.
    Transform* start = GetStartPosition();
    SceneObject* player = MakePlayer(runtime(), start ? start->Position() : Vector3{});
    Server().AddPlayerForConnection(connection, player);
  }
  void OnServerConnect(NetworkConnection& c) override {
    events.push_back("ServerConnect " + std::to_string(c.connectionId()));
  }
  void OnServerDisconnect(NetworkConnection& c) override {
    // Recorded before the base class acts, so the entry comes ahead of any event the base's own
    // work causes.
    events.push_back("ServerDisconnect " + std::to_string(c.connectionId()));
    NetworkManager::OnServerDisconnect(c);
  }
  void OnClientConnect() override {
    events.push_back("ClientConnect");
    NetworkManager::OnClientConnect();
  }
  void OnClientDisconnect() override {
    events.push_back("ClientDisconnect");
    NetworkManager::OnClientDisconnect();
  }
  void OnServerSceneChanged(const std::string& name) override {
    events.push_back("ServerSceneChanged " + name);
  }
  void OnClientSceneChanged(const std::string& name) override {
    events.push_back("ClientSceneChanged " + name);
    NetworkManager::OnClientSceneChanged(name);
  }
};

inline RuntimeConfig ConfigWithSeed(std::uint64_t seed, std::filesystem::path contentRoot = {}) {
  RuntimeConfig config;
  config.seed = seed;
  // Left alone when empty, so the runtime keeps its default content folder.
  if (!contentRoot.empty()) config.contentRoot = std::move(contentRoot);
  return config;
}

// One device of a test: a runtime with the code-built scenes, a manager and its log.
struct Device {
  // Members are built in the order they are declared, so the runtime exists before the scenes and
  // the log that take it. The network is held by reference and must outlive the device.
  explicit Device(MemoryNetwork& network, std::uint64_t seed = 1, std::filesystem::path contentRoot = {})
      : runtime(ConfigWithSeed(seed, std::move(contentRoot))), scenes(runtime), log(runtime.Log()) {
    // Set before the manager exists, so the source is in place by the time a scene is asked for.
    runtime.Scenes().SetSource(&scenes);
    Runtime::Scope scope(runtime);
    manager = runtime.CreateObject("NetworkManager")->AddComponent<TestManager>();
    // Both names must agree, as a client finds the host on the memory network by this one.
    manager->listenHost = "host";
    manager->networkAddress = "host";
    manager->onlineScene = "Online";
    manager->transportFactory = [&network](const TransportSettings& settings, LogSink& sink) {
      return std::make_unique<MemoryTransport>(network, settings, &sink);
    };
    // The handler keeps this pointer, so a Device must stay where it was built; Session holds each
    // one by unique_ptr for that. The copy takes the position it is given and ignores the
    // rotation.
    Client().RegisterSpawnHandler(kPlayerAsset, [this](const std::string&, Vector3 position, Quaternion) {
      return MakePlayer(runtime, position);
    });
  }
  NetworkServer& Server() { return NetworkSession::Of(runtime).Server(); }
  NetworkClient& Client() { return NetworkSession::Of(runtime).Client(); }
  std::vector<TestPlayer*> Players() { return runtime.FindObjectsOfType<TestPlayer>(); }
  // Null when this device has no such player, as after its client was closed. Players not spawned
  // have net id 0, so pass only ids of spawned ones.
  TestPlayer* PlayerWithNetId(std::uint32_t netId) {
    for (TestPlayer* player : Players())
      if (player->NetId() == netId) return player;
    return nullptr;
  }
  // Null until the server has given this device's client its player.
  TestPlayer* LocalPlayer() {
    NetworkIdentity* identity = Client().LocalPlayer();
    return identity ? identity->Owner().GetComponent<TestPlayer>() : nullptr;
  }
  TestDoor* Door(const std::string& name = "Door") {
    SceneObject* object = runtime.FindObjectByName(name);
    return object ? object->GetComponent<TestDoor>() : nullptr;
  }

  Runtime runtime;
  TestScenes scenes;
  LogCapture log;
  TestManager* manager = nullptr;
};

inline constexpr double kStep = 1.0 / 60.0;

// A host and clients stepped together, frame by frame.
struct Session {
  explicit Session(int clientCount = 2, const std::filesystem::path& contentRoot = {}) {
    // Different seeds keep the devices' random sequences apart, yet the same on each run: 100 for
    // the host, 200, 201 and so on for the clients.
    host = std::make_unique<Device>(network, 100, contentRoot);
    for (int i = 0; i < clientCount; ++i)
      clients.push_back(std::make_unique<Device>(network, 200 + i, contentRoot));
  }
  void Step(int frames = 1) {
    for (int f = 0; f < frames; ++f) {
      // The host goes first, then the clients in their order, each by the same 1/60 s. The fixed
      // order and step keep runs repeatable and let tests count time in frames, 60 to the second.
      host->runtime.Step(kStep);
      for (auto& client : clients) client->runtime.Step(kStep);
    }
  }
  // Starts the host and every client and steps until each has its player.
  void Join(int maxFrames = 600) {
    ASSERT_TRUE(host->manager->StartHost());
    for (auto& client : clients) ASSERT_TRUE(client->manager->StartClient());
    for (int f = 0; f < maxFrames && !Joined(); ++f) Step();
    ASSERT_TRUE(Joined());
    // Ten more frames for traffic that follows the joining, so tests start from a quiet state.
    Step(10);
  }
  bool Joined() {
    // The host plays too: with two clients, each of the three devices must show three players, and
    // its own among them.
    std::size_t expected = clients.size() + 1;
    if (host->Players().size() != expected) return false;
    for (auto& client : clients)
      if (client->Players().size() != expected || !client->LocalPlayer()) return false;
    return host->LocalPlayer() != nullptr;
  }

  // Declared first, so it is destroyed last, after the devices whose transports refer to it.
  MemoryNetwork network{7};
  std::unique_ptr<Device> host;
  std::vector<std::unique_ptr<Device>> clients;
};

}  // namespace tamo::engine::nettest
