#pragma once

// Enemies on a host (and clients) over the in-memory network, with the game installed
// on the shipped content: a match manager and room manager made in code, players made in
// code with a collider, and grunts and bosses built in code with weapons of the test's
// own values.

#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "engine/ecs/EntityLink.h"
#include "engine/ecs/World.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/net/NetworkManager.h"
#include "engine/physics/Colliders.h"
#include "engine/prefs/PreferencesStore.h"
#include "game/core/GameEvent.h"
#include "game/core/GameSetup.h"
#include "game/enemies/EnemyVisuals.h"
#include "game/enemies/Enemy_Boss.h"
#include "game/enemies/Enemy_Grunt.h"
#include "game/enemies/Health.h"
#include "game/match/MatchManager.h"
#include "game/match/MatchManagerState.h"
#include "game/match/RoomManager.h"
#include "game/player/PlayerController.h"
#include "game/projectiles/Bullet.h"
#include "game/settings/PreferencesKeys.h"
#include "game/settings/ProfileManager.h"
#include "game/settings/SettingsManager.h"
#include "tests/game/support/GameDevices.h"

namespace tamo::enemytest {

using engine::Runtime;
using engine::SceneObject;
using engine::Vector3;

inline constexpr const char* kPlayerAsset = "656e656d7974657374706c6179657231";
inline constexpr const char* kGruntAsset = "656e656d79746573746772756e743031";
inline constexpr const char* kBossAsset = "656e656d7974657374626f7373303031";
inline constexpr const char* kMatchAsset = "656e656d79746573746d61746368303031";
inline constexpr float kFrame = static_cast<float>(gametest::kFrameStep);

// A player as the fight sees it: tagged, with a collider for strikes.
inline SceneObject* MakePlayer(Runtime& runtime, Vector3 position) {
  SceneObject* object = runtime.CreateObject("Player");
  object->SetTag("Player");
  object->SetLayer(8);
  object->GetTransform().SetPosition(position);
  object->AddComponent<engine::NetworkIdentity>()->assetId = kPlayerAsset;
  object->AddComponent<engine::SphereCollider>()->radius = 0.45f;
  object->AddComponent<PlayerController>();
  return object;
}

template <class E>
SceneObject* MakeEnemy(Runtime& runtime, Vector3 position, const char* assetId) {
  SceneObject* object = runtime.CreateObject("Enemy");
  object->SetTag("Enemy");
  object->SetLayer(9);
  object->GetTransform().SetPosition(position);
  object->AddComponent<engine::NetworkIdentity>()->assetId = assetId;
  object->AddComponent<engine::EntityLink>();
  object->AddComponent<E>();
  return object;
}
inline SceneObject* MakeGrunt(Runtime& runtime, Vector3 position) {
  return MakeEnemy<Enemy_Grunt>(runtime, position, kGruntAsset);
}
inline SceneObject* MakeBoss(Runtime& runtime, Vector3 position) {
  return MakeEnemy<Enemy_Boss>(runtime, position, kBossAsset);
}

// A weapon of the test's values, firing the shipped enemy bullet.
inline std::shared_ptr<Weapon> TestWeapon(int aimRange = 10, float fireRate = 2, float aim = 0.5f,
                                          float shoot = 1) {
  auto weapon = std::make_shared<Weapon>();
  weapon->ID = "Enemy_Test";
  weapon->BulletTemplate = engine::AssetRef{"templates/EnemyBullet"};
  weapon->AimRange = aimRange;
  weapon->FireRate = fireRate;
  weapon->ENEMY_AimDuration = aim;
  weapon->ENEMY_ShootDuration = shoot;
  weapon->Accuracy = 0;
  weapon->DamagePerBullet = 10;
  return weapon;
}

// What the enemy visuals port was asked to show.
struct VisualsRecord {
  std::vector<std::pair<float, float>> bars;  // current, max
  std::vector<std::string> barTexts;
  int shootParticles = 0;
  std::vector<Vector3> deaths;
  void Bind(Runtime& runtime, SceneObject* owner) {
    EnemyVisuals& port = EnemyVisuals::Of(runtime);
    port.bars.owner = owner;
    port.bars.setUp = [this](SceneObject&, engine::Color, engine::Color, bool, const std::string& text) {
      barTexts.push_back(text);
    };
    port.bars.updateVisuals = [this](SceneObject&, float current, float max) {
      bars.push_back({current, max});
    };
    port.particles.owner = owner;
    port.particles.playShoot = [this](SceneObject&) { ++shootParticles; };
    port.particles.playDeath = [this](const engine::AssetRef&, Vector3 at) { deaths.push_back(at); };
  }
};

inline SceneObject* MakeMatch(Runtime& runtime, Vector3) {
  SceneObject* object = runtime.CreateObject("BattleManagers");
  object->AddComponent<engine::NetworkIdentity>()->assetId = kMatchAsset;
  object->AddComponent<MatchManager>();
  object->AddComponent<RoomManager>()->SetRoomList(
      RoomListBuilder::FromSlots({{"Start"}, {"Room2"}, {"Room3"}, {"Room4"}, {"Room5"}}));
  return object;
}

struct EnemyDevice : gametest::Device<gametest::CodePlayersManager<engine::NetworkManager, MakePlayer>> {
  EnemyDevice(engine::MemoryNetwork& network, std::uint64_t seed, const std::string& playerId)
      : Device(gametest::DeviceConfig(seed, gametest::GameContentRoot())) {
    Runtime::Scope scope(runtime);
    InstallGame(runtime);
    runtime.Prefs().SetString(PreferencesKeys::PlayerId, playerId);
    ProfileManager::SetSecret(runtime, gametest::TestSecretFor(playerId));
    AddManager(network);
    SpawnInCode(kPlayerAsset, MakePlayer);
    SpawnInCode(kGruntAsset, MakeGrunt);
    SpawnInCode(kBossAsset, MakeBoss);
    SpawnInCode(kMatchAsset, MakeMatch);
    runtime.CreateObject("Settings")->AddComponent<SettingsManager>();
    owner = runtime.CreateObject("Recorder");
    visuals.Bind(runtime, owner);
    GameEvent::RegisterToEvent("OnDeath", EventCallback(owner, "record", [this](const std::any& args) {
                                 if (const auto* id = std::any_cast<std::uint32_t>(&args))
                                   deaths.push_back(*id);
                               }));
  }

  template <class E = Enemy_Grunt>
  E* FindEnemy() {
    return runtime.FindObjectOfType<E>();
  }
  Health* HealthOf(const EnemyBase& enemy) { return runtime.Ecs().Get<Health>(enemy.Entity()); }
  std::vector<Bullet*> Bullets() { return runtime.FindObjectsOfType<Bullet>(); }

  SceneObject* owner = nullptr;
  VisualsRecord visuals;
  std::vector<std::uint32_t> deaths;  // "OnDeath" arguments
};

// A host with its own player in a match (and clients, when asked for).
class EnemySession : public gametest::Session<EnemyDevice> {
 public:
  explicit EnemySession(int clientCount = 0) : Session(5) {
    host = std::make_unique<EnemyDevice>(network, 50, "host-player");
    for (int i = 0; i < clientCount; ++i)
      AddClient(std::make_unique<EnemyDevice>(network, 60 + i, "client" + std::to_string(i)));
  }

  // Hosts, spawns the match and waits for the host's player to join it.
  bool Start() {
    bool started = false;
    host->Do([&] {
      started = host->manager->StartHost();
      if (started) host->Server().Spawn(MakeMatch(host->runtime, {}));
    });
    for (auto& client : clients) client->Do([&] { started = started && client->manager->StartClient(); });
    if (!started) return false;
    // The match came after the host's player: each player that has told its identity
    // joins it here, as it would have on its start.
    return StepUntil([&] {
      MatchManager* match = host->Match();
      if (!match) return false;
      host->Do([&] {
        for (PlayerController* player : host->Players())
          if (!player->playerID.Get().empty()) match->AddPlayerController(player);
      });
      if (match->activePlayers.size() != 1 + clients.size()) return false;
      for (auto& client : clients)
        if (!client->Match()) return false;
      return true;
    });
  }
  MatchManager& match() { return *host->Match(); }
  PlayerController& hostPlayer() { return *host->LocalPlayer(); }

  // A server-spawned enemy of class E at `position`; `setUp` fills it before it starts. A
  // plain EnemyBase has no behaviour system, so only the test drives it.
  template <class E = Enemy_Grunt, class F>
  E& Spawn(Vector3 position, F&& setUp) {
    E* enemy = nullptr;
    host->Do([&] {
      SceneObject* object =
          MakeEnemy<E>(host->runtime, position, std::is_same_v<E, Enemy_Boss> ? kBossAsset : kGruntAsset);
      enemy = object->GetComponent<E>();
      setUp(*enemy);
      host->Server().Spawn(object);
    });
    return *enemy;
  }
  template <class E = Enemy_Grunt>
  E& Spawn(Vector3 position) {
    return Spawn<E>(position, [](E&) {});
  }

  // Another player in the match, on the host (no client of its own).
  PlayerController& AddPlayer(Vector3 position) {
    PlayerController* player = nullptr;
    host->Do([&] {
      SceneObject* object = MakePlayer(host->runtime, position);
      host->Server().Spawn(object);
      player = object->GetComponent<PlayerController>();
      match().activePlayers.push_back(engine::Ref<PlayerController>(player));
    });
    return *player;
  }

  void SetCeaseFire(bool on) { host->runtime.GetServices().Get<MatchState>().ceaseFire = on; }
};

}  // namespace tamo::enemytest
