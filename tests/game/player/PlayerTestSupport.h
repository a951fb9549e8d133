/*
 * Builds whole multiplayer sessions inside one test process, with a host and its clients sharing
 * an in-memory network. Each device has its own runtime, builds its scenes and players in code,
 * and records what reaches its UI. A test creates a session, calls Join, which starts the host
 * before the clients and steps until the players are present, and then acts on the server's copy
 * of a player or on a client's own. The recorded sounds and camera calls show what a given device
 * was told.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavRoomBake.h"
#include "engine/navigation/NavigationScene.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkManager.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/scene/SceneManager.h"
#include "game/audio/SoundPort.h"
#include "game/gui/GuiPort.h"
#include "game/match/MatchManager.h"
#include "game/match/RoomListBuilder.h"
#include "game/match/RoomManager.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerControllerContact.h"
#include "game/player/Skill.h"
#include "game/player/SkillManager.h"
#include "game/player/StickControllerBase.h"
#include "tests/game/player/SkillTestSupport.h"
#include "tests/game/support/GameDevices.h"
#include "tests/game/support/GameUi.h"

namespace tamo::playertest {

// MakePlayer stamps this id on the player's identity and PlayerDevice registers MakePlayer under
// it, so both must use the same value for a spawn to find its builder.
inline constexpr const char* kPlayerAsset = "706c61796572636f6e74726f6c6c6572";

// A flat walkable floor of 40 x 40 units around the origin, baked once per process.
inline const std::vector<std::uint8_t>& FloorBlob() {
  // The static's initializer runs on the first call only, so a failed bake is reported in
  // whichever test asks first; later callers get the same stored bytes.
  static const std::vector<std::uint8_t> blob = [] {
    nlohmann::json room = {{"floors", {{{"min", {-20, -20}}, {"max", {20, 20}}, {"y", 0}}}},
                           {"settings", {{"cellSize", 0.2}}}};
    engine::NavMeshBuildResult baked = engine::BakeNavRoom(room);
    EXPECT_TRUE(baked.Ok()) << baked.error;
    return baked.blob.bytes;
  }();
  return blob;
}

using skilltest::MakeSkill;

// The SecondWind entry takes its name from the Skill constant, so it keeps matching code that
// looks the skill up by that constant.
inline std::vector<std::shared_ptr<Skill>> TestSkills() {
  return {MakeSkill(std::string(Skill::SecondWindName), Skill::Type::SecondWind, 0, 2),
          MakeSkill("Metabolism", Skill::Type::MetabolismUp, 50),
          MakeSkill("Max Health", Skill::Type::MaxHealthUp, 50)};
}

// The two flags steer BuildScene, while the content root goes into the device's runtime
// configuration. A session hands the same setup to its host and clients.
struct SceneSetup {
  bool withRoomManager = true;
  bool withFloor = true;
  // Content for templates and records (the game's own for shots); none by default.
  std::filesystem::path contentRoot;
};

// "Online" holds the match, the shared skills, a room manager and the floor's mesh.
class PlayerScenes : public engine::SceneSource {
 public:
  // The runtime is held by reference and must outlive this source; the setup is copied.
  PlayerScenes(engine::Runtime& runtime, SceneSetup setup) : _runtime(runtime), _setup(setup) {}
  bool SceneExists(const std::string& name) const override { return name == "Online" || name == "Empty"; }
  bool BuildScene(const std::string& name, engine::SceneId scene, std::string& error) override {
    // "Empty" succeeds with nothing in it. Unknown names would succeed here too, so SceneExists is
    // what rejects them.
    if (name != "Online") return true;
    // The skills and the room list are assigned before EndConstruction, so they are in place when
    // construction closes.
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
    // The mesh goes into the same scene id as the managers. On failure the error text is left to
    // LoadMesh, which receives the caller's string.
    if (_setup.withFloor && !engine::NavigationScene::Of(_runtime).LoadMesh(scene, FloorBlob(), error))
      return false;
    return true;
  }

 private:
  engine::Runtime& _runtime;
  SceneSetup _setup;
};

// Serves both as the network manager's player builder and as the spawn function for kPlayerAsset,
// so every device assembles a player from the same components.
inline engine::SceneObject* MakePlayer(engine::Runtime& runtime, engine::Vector3 position = {}) {
  runtime.BeginConstruction();
  engine::SceneObject* object = runtime.CreateObject("Player");
  // The player has to survive the change to the "Online" scene.
  runtime.DontDestroyOnLoad(object);
  object->SetTag("Player");
  object->GetTransform().SetPosition(position);
  object->AddComponent<engine::NetworkIdentity>()->assetId = kPlayerAsset;
  object->AddComponent<engine::NavMeshAgent>();
  object->AddComponent<UGUI::HPBar>();
  // Added last, so the identity, agent and health bar are already on the object when the
  // controller arrives.
  object->AddComponent<PlayerController>();
  runtime.EndConstruction();
  return object;
}

using PlayerNetManager = gametest::CodePlayersManager<engine::NetworkManager, MakePlayer>;

// An enemy body the player can run into.
class TestEnemyBody : public engine::Behaviour, public EnemyContact {
 public:
  // Plain fields behind the two overrides, so a test can change the damage or the boss flag at any
  // time.
  float damage = 10;
  bool boss = false;
  float ContactCollisionDamage() const override { return damage; }
  bool ContactIsBoss() const override { return boss; }
};

// What reached this device's HUD, GUI, camera and sound relays.
struct UiRecord : gametest::UiRecord {
  std::vector<std::string> sounds;  // "category:set"
  // Sounds played at a place: "category:set" and where.
  std::vector<std::pair<std::string, engine::Vector3>> placedSounds;
  int cameraFollows = 0;
  // The callbacks keep a pointer to this record, so it must not move or be destroyed while the
  // runtime can still call them.
  void Bind(engine::Runtime& runtime, engine::SceneObject* owner) {
    gametest::UiRecord::Bind(runtime, owner);
    GuiPort& port = GuiPort::Of(runtime);
    port.camera.owner = owner;
    port.camera.follow = [this](engine::Transform&) { ++cameraFollows; };
    // Joins the category's numeric value and the set name: value 2 with set "Hit" becomes "2:Hit".
    auto record = [this](Audio::SoundsetCategory category, const std::string& set) {
      sounds.push_back(std::to_string(static_cast<int>(category)) + ":" + set);
    };
    // A placed sound is logged in both lists, an unplaced one only in sounds, and the third
    // callback's calls are dropped.
    SoundPort::Bind(
        runtime, *owner,
        [this, record](Audio::SoundsetCategory c, const std::string& s, engine::Vector3 at, int) {
          record(c, s);
          placedSounds.emplace_back(std::to_string(static_cast<int>(c)) + ":" + s, at);
        },
        [record](Audio::SoundsetCategory c, const std::string& s, int) { record(c, s); },
        [](Audio::SoundsetCategory, const std::string&, int) {});
  }
};

// One device: runtime, scenes, network manager with two start positions, a bound UI.
struct PlayerDevice : gametest::Device<PlayerNetManager> {
  PlayerDevice(engine::MemoryNetwork& network, std::uint64_t seed, const std::string& playerId,
               SceneSetup setup)
      : Device(gametest::DeviceConfig(seed, setup.contentRoot)), scenes(runtime, setup) {
    // Set before the manager exists, so the source is in place for its first scene load.
    runtime.Scenes().SetSource(&scenes);
    // Makes this device's runtime the current one for the rest of the setup, as several devices
    // live in one process.
    engine::Runtime::Scope scope(runtime);
    runtime.Prefs().SetString("playerID", playerId);
    AddManager(network);
    manager->onlineScene = "Online";
    // The starts are at (5, 0, 5) and (10, 0, 5), both well inside the 40 x 40 floor.
    for (int i = 0; i < 2; ++i) AddStart({5.f * static_cast<float>(i + 1), 0, 5});  // kept through loads
    SpawnInCode(kPlayerAsset, MakePlayer);
    uiOwner = runtime.CreateObject("Ui");
    // The UI callbacks are bound to this object, so it must outlast the load of "Online".
    runtime.DontDestroyOnLoad(uiOwner);
    ui.Bind(runtime, uiOwner);
  }

  // Matches the whole "category:set" text and includes sounds played at a place.
  int CountSound(const std::string& entry) const {
    return static_cast<int>(std::count(ui.sounds.begin(), ui.sounds.end(), entry));
  }

  // The runtime belongs to the base class, which is constructed first, so the reference taken here
  // is already valid.
  PlayerScenes scenes;
  engine::SceneObject* uiOwner = nullptr;
  UiRecord ui;
};

// A host ("host") and clients ("client0", ...) over the in-memory transport.
struct PlayerSession : gametest::Session<PlayerDevice> {
  // The host's seed is 100 and the clients' are 200, 201 and so on, so no two devices share one
  // while there are no more than a few clients. A count of 0 gives a host playing alone.
  explicit PlayerSession(int clientCount = 1, SceneSetup setup = {}) : Session(1) {
    host = std::make_unique<PlayerDevice>(network, 100, "host", setup);
    for (int i = 0; i < clientCount; ++i)
      AddClient(std::make_unique<PlayerDevice>(network, 200 + i, "client" + std::to_string(i), setup));
  }
  bool Joined() {
    // One player per client plus the host's own: with two clients, each device must see three.
    const std::size_t expected = clients.size() + 1;
    if (host->Players().size() != expected) return false;
    for (auto& client : clients)
      if (client->Players().size() != expected || !client->LocalPlayer()) return false;
    // Ids are checked on the host only, because ServerCopyOf finds a player there by its id.
    for (PlayerController* player : host->Players())
      if (player->playerID.Get().empty()) return false;
    return host->LocalPlayer() != nullptr;
  }
  // A failed assertion leaves only this function; the calling test carries on unless it checks for
  // the failure itself.
  void Join(int maxFrames = 600) {
    ASSERT_TRUE(host->manager->StartHost());
    host->RegisterStarts();
    for (auto& client : clients) ASSERT_TRUE(client->manager->StartClient());
    // Stops at the first frame where everybody has joined; running out of frames is caught by the
    // assertion below.
    for (int f = 0; f < maxFrames && !Joined(); ++f) Step();
    ASSERT_TRUE(Joined());
    // Ten more steps let messages still under way arrive before the test begins.
    Step(10);
  }
  // The host's (server) copy and a client's copy of the client's own player.
  PlayerController* ServerCopyOf(int client) { return host->PlayerWithId("client" + std::to_string(client)); }
  // The index must be below the client count; the result is null while that client has no local
  // player.
  PlayerController* OwnCopy(int client) { return clients[client]->LocalPlayer(); }
  // Expects the host's copy, as ServerCopyOf returns it, because the command runs under the host's
  // runtime.
  void Damage(PlayerController* serverCopy, float amount) {
    engine::Runtime::Scope scope(host->runtime);
    serverCopy->CmdTakeDamage(amount);
  }
};

}  // namespace tamo::playertest
