#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavRoomBake.h"
#include "engine/navigation/NavigationScene.h"
#include "engine/net/NetworkClient.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkServer.h"
#include "engine/net/NetworkSession.h"
#include "engine/net/transport/MemoryTransport.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameEvent.h"
#include "game/match/MatchManager.h"
#include "game/match/MatchManagerHud.h"
#include "game/match/MatchManagerSounds.h"
#include "game/match/RoomListBuilder.h"
#include "game/match/RoomManager.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerControllerContact.h"
#include "game/player/Skill.h"
#include "game/player/SkillManager.h"
#include "game/player/StickControllerBase.h"

namespace tamo::playertest {

inline constexpr const char* kPlayerAsset = "706c61796572636f6e74726f6c6c6572";
inline constexpr double kStep = 1.0 / 60.0;

// A flat walkable floor of 40 x 40 units around the origin, baked once per process.
inline const std::vector<std::uint8_t>& FloorBlob() {
  static const std::vector<std::uint8_t> blob = [] {
    nlohmann::json room = {{"floors", {{{"min", {-20, -20}}, {"max", {20, 20}}, {"y", 0}}}},
                           {"settings", {{"cellSize", 0.2}}}};
    engine::NavMeshBuildResult baked = engine::BakeNavRoom(room);
    EXPECT_TRUE(baked.Ok()) << baked.error;
    return baked.blob.bytes;
  }();
  return blob;
}

inline std::shared_ptr<Skill> MakeSkill(std::string name, Skill::Type type, float amount, int maxLevel = 3) {
  auto skill = std::make_shared<Skill>();
  skill->ObjectName = name;
  skill->Name = std::move(name);
  skill->SkillType = type;
  skill->Amount = amount;
  skill->MaxLevel = maxLevel;
  return skill;
}

inline std::vector<std::shared_ptr<Skill>> TestSkills() {
  return {MakeSkill(std::string(Skill::SecondWindName), Skill::Type::SecondWind, 0, 2),
          MakeSkill("Metabolism", Skill::Type::MetabolismUp, 50),
          MakeSkill("Max Health", Skill::Type::MaxHealthUp, 50)};
}

struct SceneSetup {
  bool withRoomManager = true;
  bool withFloor = true;
};

// "Online" holds the match, the shared skills, a room manager and the floor's mesh.
class PlayerScenes : public engine::SceneSource {
 public:
  PlayerScenes(engine::Runtime& runtime, SceneSetup setup) : _runtime(runtime), _setup(setup) {}
  bool SceneExists(const std::string& name) const override { return name == "Online" || name == "Empty"; }
  bool BuildScene(const std::string& name, engine::SceneId scene, std::string& error) override {
    if (name != "Online") return true;
    _runtime.BeginConstruction();
    engine::SceneObject* managers = _runtime.CreateObjectInScene("BattleManagers", scene);
    managers->AddComponent<engine::NetworkIdentity>();
    managers->AddComponent<MatchManager>();
    SkillManager* skills = managers->AddComponent<SkillManager>();
    skills->SkillsRecord = {};
    skills->Skills = TestSkills();
    if (_setup.withRoomManager) {
      managers->AddComponent<RoomManager>()->SetRoomList(
          RoomListBuilder::FromSlots({{"Start"}, {"Room2"}, {"Room3"}, {"Room4"}, {"Room5"}}));
    }
    _runtime.EndConstruction();
    if (_setup.withFloor && !engine::NavigationScene::Of(_runtime).LoadMesh(scene, FloorBlob(), error))
      return false;
    return true;
  }

 private:
  engine::Runtime& _runtime;
  SceneSetup _setup;
};

inline engine::SceneObject* MakePlayer(engine::Runtime& runtime, engine::Vector3 position = {}) {
  runtime.BeginConstruction();
  engine::SceneObject* object = runtime.CreateObject("Player");
  runtime.DontDestroyOnLoad(object);
  object->SetTag("Player");
  object->GetTransform().SetPosition(position);
  object->AddComponent<engine::NetworkIdentity>()->assetId = kPlayerAsset;
  object->AddComponent<engine::NavMeshAgent>();
  object->AddComponent<PlayerHealthBar>();
  object->AddComponent<PlayerController>();
  runtime.EndConstruction();
  return object;
}

class PlayerNetManager : public engine::NetworkManager {
 public:
  void OnServerAddPlayer(engine::NetworkConnection& connection) override {
    engine::Transform* start = GetStartPosition();
    engine::SceneObject* player = MakePlayer(runtime(), start ? start->Position() : engine::Vector3{});
    Server().AddPlayerForConnection(connection, player);
  }
};

// An enemy body the player can run into.
class TestEnemyBody : public engine::Behaviour, public EnemyContact {
 public:
  float damage = 10;
  bool boss = false;
  float CollisionDamage() const override { return damage; }
  bool IsBoss() const override { return boss; }
};

// What reached this device's HUD, GUI, camera and sound relays.
struct UiRecord {
  std::vector<std::pair<float, float>> hpChanges;  // (max, health)
  std::vector<std::string> windows;
  std::vector<std::string> sounds;  // "category:set"
  std::vector<float> xp;
  int maxLevelCalls = 0;
  int cameraFollows = 0;
};

inline engine::RuntimeConfig ConfigWithSeed(std::uint64_t seed) {
  engine::RuntimeConfig config;
  config.seed = seed;
  return config;
}

// One device: runtime, scenes, network manager with two start positions, a bound UI.
struct PlayerDevice {
  PlayerDevice(engine::MemoryNetwork& network, std::uint64_t seed, const std::string& playerId,
               SceneSetup setup)
      : runtime(ConfigWithSeed(seed)), scenes(runtime, setup), log(runtime.Log()) {
    runtime.Scenes().SetSource(&scenes);
    engine::Runtime::Scope scope(runtime);
    runtime.Prefs().SetString("playerID", playerId);
    engine::SceneObject* managerObject = runtime.CreateObject("NetworkManager");
    manager = managerObject->AddComponent<PlayerNetManager>();
    manager->listenHost = "host";
    manager->networkAddress = "host";
    manager->onlineScene = "Online";
    manager->transportFactory = [&network](const engine::TransportSettings& settings, engine::LogSink& sink) {
      return std::make_unique<engine::MemoryTransport>(network, settings, &sink);
    };
    for (int i = 0; i < 2; ++i) {
      engine::SceneObject* start = runtime.CreateObject("Start" + std::to_string(i));
      runtime.DontDestroyOnLoad(start);  // kept through the online scene's load
      start->GetTransform().SetPosition({5.f * static_cast<float>(i + 1), 0, 5});
      starts.push_back(start);
    }
    Client().RegisterSpawnHandler(kPlayerAsset,
                                  [this](const std::string&, engine::Vector3 position, engine::Quaternion) {
                                    return MakePlayer(runtime, position);
                                  });
    BindUi();
  }
  ~PlayerDevice() { runtime.Log().SetWriter({}); }

  // A server's scene change forgets the start positions: they register once it has begun.
  void RegisterStarts() {
    for (engine::SceneObject* start : starts) manager->RegisterStartPosition(&start->GetTransform());
  }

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
    sink.camera.owner = uiOwner;
    sink.camera.Follow = [this](engine::Transform&) { ++ui.cameraFollows; };
    auto record = [this](Audio::SoundsetCategory category, const std::string& set) {
      ui.sounds.push_back(std::to_string(static_cast<int>(category)) + ":" + set);
    };
    MatchHud& hud = MatchHud::Of(runtime);
    hud.gui = uiOwner;
    hud.openPopup = [this](const std::string& header) { ui.windows.push_back("popup:" + header); };
    MatchSoundSink::Bind(
        runtime, *uiOwner,
        [record](Audio::SoundsetCategory c, const std::string& s, engine::Vector3, int) { record(c, s); },
        [record](Audio::SoundsetCategory c, const std::string& s, int) { record(c, s); },
        [](Audio::SoundsetCategory, const std::string&, int) {});
  }
  int CountSound(const std::string& entry) const {
    return static_cast<int>(std::count(ui.sounds.begin(), ui.sounds.end(), entry));
  }

  engine::NetworkServer& Server() { return engine::NetworkSession::Of(runtime).Server(); }
  engine::NetworkClient& Client() { return engine::NetworkSession::Of(runtime).Client(); }
  MatchManager* Match() { return MatchManager::Instance(runtime); }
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

  engine::Runtime runtime;
  PlayerScenes scenes;
  engine::LogCapture log;
  PlayerNetManager* manager = nullptr;
  engine::SceneObject* uiOwner = nullptr;
  std::vector<engine::SceneObject*> starts;
  UiRecord ui;
};

// A host ("host") and clients ("client0", ...) over the in-memory transport.
struct PlayerSession {
  explicit PlayerSession(int clientCount = 1, SceneSetup setup = {}) {
    host = std::make_unique<PlayerDevice>(network, 100, "host", setup);
    for (int i = 0; i < clientCount; ++i)
      clients.push_back(
          std::make_unique<PlayerDevice>(network, 200 + i, "client" + std::to_string(i), setup));
  }
  void Step(int frames = 1) {
    for (int f = 0; f < frames; ++f) {
      host->runtime.Step(kStep);
      for (auto& client : clients) client->runtime.Step(kStep);
    }
  }
  void StepSeconds(double seconds) { Step(static_cast<int>(seconds / kStep + 0.5)); }
  bool Joined() {
    const std::size_t expected = clients.size() + 1;
    if (host->Players().size() != expected) return false;
    for (auto& client : clients)
      if (client->Players().size() != expected || !client->LocalPlayer()) return false;
    for (PlayerController* player : host->Players())
      if (player->playerID.Get().empty()) return false;
    return host->LocalPlayer() != nullptr;
  }
  void Join(int maxFrames = 600) {
    ASSERT_TRUE(host->manager->StartHost());
    host->RegisterStarts();
    for (auto& client : clients) ASSERT_TRUE(client->manager->StartClient());
    for (int f = 0; f < maxFrames && !Joined(); ++f) Step();
    ASSERT_TRUE(Joined());
    Step(10);
  }
  // The host's (server) copy and a client's copy of the client's own player.
  PlayerController* ServerCopyOf(int client) { return host->PlayerWithId("client" + std::to_string(client)); }
  PlayerController* OwnCopy(int client) { return clients[client]->LocalPlayer(); }
  void Damage(PlayerController* serverCopy, float amount) {
    engine::Runtime::Scope scope(host->runtime);
    serverCopy->CmdTakeDamage(amount);
  }

  engine::MemoryNetwork network;
  std::unique_ptr<PlayerDevice> host;
  std::vector<std::unique_ptr<PlayerDevice>> clients;
};

}  // namespace tamo::playertest
