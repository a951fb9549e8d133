// Feeds arbitrary bytes to the message decoders of a host's server and of a client, after a
// normal join, and checks that nothing crashes and the session keeps going. Each input runs
// on fresh devices, so every finding reproduces from its input alone.
//
// Input: a sequence of [target byte][length byte][message bytes]; an even target goes to the
// server as if the client sent it, an odd one to the client as if the server sent it.
// fuzz/make_seeds.py writes the seeds (fuzz/corpus/message) for the objects made here.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/Runtime.h"
#include "engine/net/NetworkAnimator.h"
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

namespace tamo::engine::fuzz {
namespace {

constexpr const char* kAsset = "0123456789abcdef0123456789abcdef";
constexpr const char* kShotAsset = "5407000000000000000000000000beef";

class FuzzPlayer : public NetworkBehaviour {
 public:
  enum class Mood { Calm, Angry };
  SyncVar<float> health{this, 100.f, &FuzzPlayer::OnHealth};
  SyncVar<int> level{this, 0, NetRange<int>{0, 10}};
  SyncVar<std::string> name{this, std::string()};
  SyncVar<Mood> mood{this, Mood::Calm};
  SyncVar<Vector3> aim{this, Vector3{}};
  SyncVar<Ref<SceneObject>> target{this, Ref<SceneObject>()};
  SyncList<std::string> tags{this};
  Command<float, Vector3> CmdFire{this, "CmdFire", &FuzzPlayer::Fire};
  Command<std::string> CmdName{this, "CmdName", &FuzzPlayer::SetName};
  ClientRpc<int, Quaternion> RpcHit{this, "RpcHit", &FuzzPlayer::Hit};
  TargetRpc<std::string> TargetRpcNote{this, "TargetRpcNote", &FuzzPlayer::Note};

  void OnHealth(float, float value) {
    if (value < 0) health = 0;  // a hook that assigns its own variable
  }
  void Fire(float damage, Vector3 at) {
    health = health.Get() - damage;
    aim = at;
    tags.Add("shot");
  }
  void SetName(std::string value) { name = value; }
  void Hit(int, Quaternion) {}
  void Note(std::string) {}
};

// Spawned in the compact form: its ground start is all a client is sent.
class FuzzShot : public NetworkBehaviour {
 public:
  GroundStart start;
  SyncVar<float> charge{this, 1.f};
  std::optional<GroundStart> CompactStart() const override { return start; }
  void OnCompactStart(const GroundStart& value) override { start = value; }
};

SceneObject* MakeShot(Runtime& runtime, Vector3 position) {
  SceneObject* object = runtime.CreateObject("Shot");
  object->AddComponent<NetworkIdentity>()->assetId = kShotAsset;
  object->AddComponent<FuzzShot>()->start.position = position;
  return object;
}

class FuzzDoor : public NetworkBehaviour {
 public:
  SyncVar<bool> open{this, false};
};

// Two states and a trigger between them, so that triggers and first sights change something.
std::shared_ptr<const AnimatorController> PlayerController() {
  auto controller = std::make_shared<AnimatorController>();
  controller->parameters.push_back({"attack", AnimatorHash("attack"), AnimatorParameterType::Trigger, 0});
  for (const char* state : {"Idle", "Attack"})
    controller->states.push_back({state, AnimatorHash(state), 1.f, true, 1.f, {}});
  controller->transitions.push_back({-1, 1, {{0, ConditionMode::If, 0}}, {}});
  return controller;
}

SceneObject* MakePlayer(Runtime& runtime, Vector3 position) {
  SceneObject* object = runtime.CreateObject("Player");
  runtime.DontDestroyOnLoad(object);
  object->GetTransform().SetPosition(position);
  object->AddComponent<NetworkIdentity>()->assetId = kAsset;
  object->AddComponent<FuzzPlayer>();
  object->AddComponent<NetworkTransform>();
  object->AddComponent<Animator>()->SetController(PlayerController());
  object->AddComponent<NetworkAnimator>()->clientAuthority = true;
  return object;
}

class Scenes : public SceneSource {
 public:
  explicit Scenes(Runtime& runtime) : _runtime(runtime) {}
  bool SceneExists(const std::string& name) const override { return name == "Online" || name == "Room"; }
  bool BuildScene(const std::string& name, SceneId scene, std::string&) override {
    SceneObject* door = _runtime.CreateObjectInScene(name + "Door", scene);
    door->AddComponent<NetworkIdentity>();
    door->AddComponent<FuzzDoor>();
    return true;
  }

 private:
  Runtime& _runtime;
};

class Manager : public NetworkManager {
 public:
  void OnServerAddPlayer(NetworkConnection& connection) override {
    Server().AddPlayerForConnection(connection, MakePlayer(runtime(), {1, 0, 2}));
  }
};

struct Device {
  explicit Device(MemoryNetwork& network) : scenes(runtime) {
    runtime.Log().SetWriter([](const LogEntry&) {});
    runtime.Scenes().SetSource(&scenes);
    Runtime::Scope scope(runtime);
    manager = runtime.CreateObject("Manager")->AddComponent<Manager>();
    manager->listenHost = manager->networkAddress = "host";
    manager->onlineScene = "Online";
    manager->transportFactory = [&network](const TransportSettings& settings, LogSink& log) {
      return std::make_unique<MemoryTransport>(network, settings, &log);
    };
    NetworkSession::Of(runtime).Client().RegisterSpawnHandler(
        kAsset,
        [this](const std::string&, Vector3 position, Quaternion) { return MakePlayer(runtime, position); });
    NetworkSession::Of(runtime).Client().RegisterSpawnHandler(
        kShotAsset,
        [this](const std::string&, Vector3 position, Quaternion) { return MakeShot(runtime, position); });
  }
  NetworkSession& Session() { return NetworkSession::Of(runtime); }

  Runtime runtime;
  Scenes scenes;
  Manager* manager = nullptr;
};

struct Harness {
  MemoryNetwork network{3};
  Device host{network};
  Device client{network};

  Harness() {
    host.manager->StartHost();
    client.manager->StartClient();
    for (int frame = 0; frame < 120; ++frame) Step();
    if (!client.Session().Client().LocalPlayer()) std::abort();  // the join itself broke
    firing = true;
  }
  void Step() {
    // The host's player walks, so that snapshots go out and their acknowledgements count.
    if (NetworkIdentity* walker = host.Session().Client().LocalPlayer())
      walker->Owner().GetTransform().SetPosition({static_cast<float>(++frames) * 0.05f, 0, 0});
    // And it fires now and then, so that real compact batches cross with the fuzzed ones.
    if (firing && frames % 3 == 0) {
      Runtime::Scope scope(host.runtime);
      NetworkServer& server = host.Session().Server();
      SceneObject* shot = MakeShot(host.runtime, {static_cast<float>(frames % 40) - 20, 0, 1});
      server.Spawn(shot);
      server.Destroy(shot, 0.2);
    }
    host.runtime.Step(1.0 / 60.0);
    client.runtime.Step(1.0 / 60.0);
  }
  int frames = 0;
  bool firing = false;
  ConnectionId RemoteConnection() {
    for (NetworkConnection* connection : host.Session().Server().Connections())
      if (!connection->IsLocal()) return connection->Id();
    return {};
  }
};

}  // namespace
}  // namespace tamo::engine::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tamo::engine;
  fuzz::Harness harness;
  ConnectionId remote = harness.RemoteConnection();
  std::span<const std::uint8_t> input(data, size);
  while (input.size() >= 2) {
    bool toServer = (input[0] & 1) == 0;
    std::size_t length = input[1] < input.size() - 2 ? input[1] : input.size() - 2;
    std::span<const std::uint8_t> message = input.subspan(2, length);
    input = input.subspan(2 + length);
    if (toServer) {
      Runtime::Scope scope(harness.host.runtime);
      harness.host.Session().Server().HandleMessage(remote, message, Channel::ReliableOrdered);
    } else {
      Runtime::Scope scope(harness.client.runtime);
      harness.client.Session().Client().HandleMessage(message);
    }
    harness.Step();
  }
  for (int frame = 0; frame < 6; ++frame) harness.Step();
  return 0;
}
