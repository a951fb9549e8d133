#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/scene/SceneManager.h"
#include "game/core/GameSetup.h"
#include "game/gui/GuiPort.h"
#include "game/match/MatchManager.h"
#include "game/match/RoomListBuilder.h"
#include "game/match/RoomManager.h"
#include "game/match/TamoNetworkManager.h"
#include "game/player/PlayerController.h"
#include "game/player/SkillManager.h"
#include "tests/game/support/GameDevices.h"
#include "tests/game/support/GameUi.h"

namespace tamo::integrationtest {

using engine::Runtime;
using engine::SceneObject;
using engine::Vector3;

inline constexpr const char* kStartRoom = "TestRoom";
// The second room of the test sequence: the shipped test room under another name.
inline constexpr const char* kSecondRoom = "TestRoom2";
// A third, for the longer sequences a test may ask for in `GameScenes::rooms`.
inline constexpr const char* kThirdRoom = "TestRoom3";
// The first room of the shipped room list.
inline constexpr const char* kShippedStartRoom = "Room01_Start";

// The game's scenes as the content gives them, plus the online scene with the match's
// managers (the app's scene is not part of these tests) and the test room once more as
// the second room.
class GameScenes : public engine::SceneSource {
 public:
  explicit GameScenes(Runtime& runtime) : _runtime(runtime) {}
  // Builds the online scene from the shipped content instead (its room list included).
  bool shippedOnlineScene = false;
  // The code-built online scene's room list, one room a slot.
  std::vector<std::string> rooms = {kStartRoom, kSecondRoom};
  static bool IsTestRoomCopy(const std::string& name) { return name == kSecondRoom || name == kThirdRoom; }
  bool SceneExists(const std::string& name) const override {
    return name == TamoNetworkManager::OnlineSceneName || IsTestRoomCopy(name) ||
           _runtime.Content().SceneExists(name);
  }
  bool BuildScene(const std::string& name, engine::SceneId scene, std::string& error) override {
    if (IsTestRoomCopy(name)) return _runtime.Content().BuildScene(kStartRoom, scene, error);
    if (name != TamoNetworkManager::OnlineSceneName || shippedOnlineScene)
      return _runtime.Content().BuildScene(name, scene, error);
    _runtime.BeginConstruction();
    SceneObject* managers = _runtime.CreateObjectInScene("BattleManagers", scene);
    managers->AddComponent<engine::NetworkIdentity>();
    managers->AddComponent<MatchManager>();
    std::vector<std::vector<std::string>> slots;
    for (const std::string& room : rooms) slots.push_back({room});
    managers->AddComponent<RoomManager>()->SetRoomList(RoomListBuilder::FromSlots(slots));
    managers->AddComponent<SkillManager>();  // the shipped skill records
    _runtime.EndConstruction();
    return true;
  }

 private:
  Runtime& _runtime;
};

// What reached a device's HUD and GUI, the kill counter included.
struct UiRecord : gametest::UiRecord {
  std::vector<int> kills;
  void Bind(Runtime& runtime, SceneObject* owner) {
    gametest::UiRecord::Bind(runtime, owner);
    GuiPort& port = GuiPort::Of(runtime);
    port.hud.owner = owner;
    port.hud.showKills = [this](int count) { kills.push_back(count); };
  }
};

// One device set up as the game sets itself up, with the shipped content.
struct GameDevice : gametest::Device<TamoNetworkManager> {
  GameDevice(engine::MemoryNetwork& network, std::uint64_t seed, const std::string& playerId,
             const std::filesystem::path& preferencesFile = {})
      : Device(gametest::DeviceConfig(seed, gametest::GameContentRoot(), preferencesFile)), scenes(runtime) {
    Runtime::Scope scope(runtime);
    InstallGame(runtime);
    runtime.Scenes().SetSource(&scenes);
    runtime.Prefs().SetString("playerID", playerId);
    ProfileManager::SetSecret(runtime, gametest::TestSecretFor(playerId));
    AddManager(network);
    manager->playerTemplate = "templates/Player";
    manager->publicAddressService.clear();
    uiOwner = runtime.CreateObject("Ui");
    runtime.DontDestroyOnLoad(uiOwner);
    ui.Bind(runtime, uiOwner);
    RecordSceneLoaded(uiOwner);
  }

  // The names of this device's acquired skills with their levels ("Thick Skin:1").
  std::vector<std::string> Acquired() {
    std::vector<std::string> names;
    if (SkillManager* skills = Skills())
      for (const auto& skill : skills->AcquiredSkills)
        names.push_back(skill->Name + ":" + std::to_string(skill->CurrentLevel));
    return names;
  }

  GameScenes scenes;
  SceneObject* uiOwner = nullptr;
  UiRecord ui;
};

// A host ("host") and clients ("client0", ...) over the in-memory transport, as the game
// starts them: the host hosts, each client joins the host's address.
struct GameSession : gametest::Session<GameDevice> {
  explicit GameSession(int clientCount = 2, bool shippedOnlineScene = false)
      : Session(11),
        startRoom(shippedOnlineScene ? kShippedStartRoom : kStartRoom),
        _shippedOnlineScene(shippedOnlineScene) {
    stepLimit = 900;  // the shipped content takes longer to come up than code-built scenes
    host = std::make_unique<GameDevice>(network, 100, "host");
    host->scenes.shippedOnlineScene = shippedOnlineScene;
    for (int i = 0; i < clientCount; ++i) AddClient();
  }
  GameDevice& AddClient() {
    int index = static_cast<int>(clients.size());
    auto device = std::make_unique<GameDevice>(network, 200 + index, "client" + std::to_string(index));
    device->scenes.shippedOnlineScene = _shippedOnlineScene;
    return Session::AddClient(std::move(device));
  }

  // The host is up with the start room on top of the online scene and has told the match.
  bool HostInStartRoom() {
    return StepUntil([&] { return host->HasScene(startRoom) && host->SceneLoadedCount(startRoom) > 0; });
  }
  // The device's client has its room, is ready, and its player has registered on the server.
  bool Joined(GameDevice& device, const std::string& id) {
    return device.HasScene(startRoom) && device.Client().IsReady() && device.LocalPlayer() && host->Match() &&
           host->Match()->GetPlayerData(id).player.IsAlive();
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
  // The room start sequence goes on as when every player has answered it, here by leaving
  // the start room's first skill unpicked (the choice is closed without a skill), so the
  // tests of the fight start from the shipped players: the fight is on everywhere.
  void BeginFight() {
    MatchManager* match = host->Match();
    ASSERT_TRUE(StepUntil([&] {
      host->Do([&] {
        for (const MatchManager::PlayerData& record : match->players)
          while (const std::vector<int>* offer = host->Skills()->OpenOfferOf(record.playerID))
            if (offer->empty() || !host->Skills()->TakePick(record.playerID, offer->front())) break;
        match->SetPlayerNotReadyToAll(false);
      });
      return match->matchStarted.Get() && FightOnEverywhere();
    }));
    for (GameDevice* device : Devices())
      if (SkillManager* skills = device->Skills()) skills->OfferedSkills.clear();
    Step(5);
  }
  bool FightOnEverywhere() {
    for (GameDevice* device : Devices())
      if (MatchManager::ceaseFire(device->runtime) || MatchManager::GameSpeed(device->runtime) != 1)
        return false;
    return true;
  }

  PlayerController* ServerCopy(const std::string& id) { return host->PlayerWithId(id); }
  // The server opens a skill choice for the player that offers `skill`, as a level-up of
  // that player would, so its pick of the skill is accepted.
  void OfferSkill(const std::string& id, const std::string& skill) {
    host->Do([&] { host->Skills()->OpenOffer(id, {host->Skills()->GetSkillIndex(skill)}); });
  }
  // One kill and its experience reached client `killer`'s record and HUD; the other players'
  // HUDs show their own count and experience, not the killer's.
  void ExpectOneKillShownTo(int killer) {
    MatchManager* match = host->Match();
    EXPECT_EQ(match->GetPlayerData("client" + std::to_string(killer)).killCount, 1);
    EXPECT_FLOAT_EQ(match->GetPlayerData("client" + std::to_string(killer)).MatchXP, match->XpPerKill);
    for (GameDevice* device : Devices()) {
      const bool isKiller = device == clients[static_cast<size_t>(killer)].get();
      EXPECT_EQ(device->ui.kills, isKiller ? std::vector<int>{1} : std::vector<int>{});
      EXPECT_EQ(device->ui.xp, isKiller ? std::vector<float>{match->XpPerKill} : std::vector<float>{});
    }
  }
  PlayerController* OwnCopy(int client) { return clients[client]->LocalPlayer(); }
  // Every device's copy of the player agrees on health and state.
  void ExpectPlayerEverywhere(const std::string& id, float health, PlayerController::State state) {
    for (GameDevice* device : Devices()) {
      SCOPED_TRACE(device->runtime.Prefs().GetString("playerID") + " sees " + id);
      PlayerController* player = device->PlayerWithId(id);
      ASSERT_NE(player, nullptr);
      EXPECT_FLOAT_EQ(player->_Health.Get(), health);
      EXPECT_EQ(player->PlayerState.Get(), state);
    }
  }
  void Damage(const std::string& id, float amount) {
    host->Do([&] { ServerCopy(id)->CmdTakeDamage(amount); });
  }

  // The room the session starts in: the test room, or the shipped list's first.
  std::string startRoom;
  bool _shippedOnlineScene = false;
};

}  // namespace tamo::integrationtest
