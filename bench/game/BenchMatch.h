#pragma once

// A whole match at full load for the server tick benchmarks: the host and seven joined
// clients (eight players) over the in-memory network in the start room, with walls, grunts
// from the shipped template, and optionally the players' bullets and a swarm.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/ecs/World.h"
#include "engine/physics/Colliders.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/scene/SceneObject.h"
#include "game/core/GameSetup.h"
#include "game/core/PoolManager.h"
#include "game/enemies/Enemy_Grunt.h"
#include "game/enemies/Health.h"
#include "game/match/TamoNetworkManager.h"
#include "game/projectiles/Bullet.h"
#include "game/projectiles/BulletSpawn.h"
#include "tests/game/support/GameDevices.h"

namespace tamo::benchgame {

using engine::Runtime;
using engine::SceneObject;
using engine::Vector3;

constexpr int kPlayers = 8;
constexpr int kEnemies = 200;
constexpr int kBullets = 5000;
constexpr int kWalls = 30;
constexpr const char* kStartRoom = "Room01_Start";
constexpr float kHalfRoom = 9.5f;  // the start room's floor is 20 x 20 about the origin
constexpr float kEndless = 1e9f;   // health nobody in the benchmark runs out of

// A device set up as the game sets itself up, with the shipped content and scenes.
struct BenchDevice : gametest::Device<TamoNetworkManager> {
  BenchDevice(engine::MemoryNetwork& network, std::uint64_t seed, const std::string& playerId)
      : Device(gametest::DeviceConfig(seed, gametest::GameContentRoot())) {
    Runtime::Scope scope(runtime);
    InstallGame(runtime);
    runtime.Prefs().SetString("playerID", playerId);
    ProfileManager::SetSecret(runtime, gametest::TestSecretFor(playerId));
    AddManager(network);
    manager->playerTemplate = "templates/Player";
    manager->publicAddressService.clear();
  }
};

struct FullMatch : gametest::Session<BenchDevice> {
  FullMatch() : Session(7) {
    host = std::make_unique<BenchDevice>(network, 100, "host");
    for (int i = 1; i < kPlayers; ++i)
      AddClient(std::make_unique<BenchDevice>(network, 200 + i, "client" + std::to_string(i)));
  }

  // Everybody in the start room with the fight on, the room topped up with the players'
  // bullets or not and `swarm` swarm enemies released; false when a step of it never came.
  // Without `pools` the host's pool manager goes first, so its shots are cloned and destroyed.
  bool Start(std::string& failure, bool bullets = true, int swarm = 0, bool pools = true) {
    if (!host->manager->HostGame()) return Fail(failure, "the host did not start");
    if (!StepUntil([&] { return host->HasScene(kStartRoom); }, 900)) return Fail(failure, "no start room");
    for (size_t i = 0; i < clients.size(); ++i) {
      BenchDevice& client = *clients[i];
      const std::string id = "client" + std::to_string(i + 1);
      if (!client.manager->JoinGame("host")) return Fail(failure, id + " could not join");
      if (!StepUntil(
              [&] {
                return client.HasScene(kStartRoom) && client.Client().IsReady() && client.LocalPlayer() &&
                       host->Match()->GetPlayerData(id).player.IsAlive();
              },
              900))
        return Fail(failure, id + " never joined");
    }
    if (!StepUntil([&] { return static_cast<int>(host->Players().size()) == kPlayers; }, 300))
      return Fail(failure, "the host never saw every player");
    host->Do([&] {
      host->Match()->SetCeaseFire(false);
      host->Match()->SetServerGameSpeed(1);
      for (PlayerController* player : host->Players()) {
        player->_MaxHp = kEndless;
        player->_Health = kEndless;
      }
      if (PoolManager* manager = PoolManager::Instance(host->runtime); manager && !pools)
        host->runtime.Destroy(&manager->Owner());
      AddWalls();
      AddGrunts();
      AddSwarm(swarm);
    });
    Step(120);  // the grunts take their places and begin their fight
    // A second at full load before the measure: the first hits have shown their impacts (the
    // host is a client too) and the pools hold what the load needs.
    for (int frame = 0; frame < 60; ++frame) {
      if (bullets) TopUpBullets(host->runtime.FindObjectsOfType<Bullet>().size());
      Step();
    }
    return true;
  }

  // The room's own walls and cover, and boxes of cover beside them up to `kWalls`.
  void AddWalls() {
    int walls = 0;
    for (engine::BoxCollider* box : host->runtime.FindObjectsOfType<engine::BoxCollider>())
      if (!box->isTrigger) ++walls;
    for (int i = 0; walls < kWalls; ++i, ++walls) {
      SceneObject* cover = host->runtime.CreateObject("Bench Cover");
      cover->GetTransform().SetPosition(
          {-8.f + static_cast<float>(i % 6) * 3.2f, 1, -2.f + static_cast<float>(i / 6) * 3});
      cover->AddComponent<engine::BoxCollider>()->size = {0.8f, 2, 0.4f};
    }
  }
  // Grunts that never die and spread over the room's northern half, spawned everywhere.
  void AddGrunts() {
    for (int i = 0; i < kEnemies; ++i) {
      const Vector3 spot{-kHalfRoom + 0.5f + static_cast<float>(i % 20) * 0.95f, 0,
                         1.f + static_cast<float>(i / 20) * 0.85f};
      SceneObject* object = host->Server().InstantiateTemplate("templates/Enemy_Grunt", spot);
      auto* grunt = object->GetComponent<Enemy_Grunt>();
      host->Server().Spawn(object);
      if (Health* health = host->runtime.Ecs().Get<Health>(grunt->Entity()))
        health->Value = health->Max = kEndless;
      grunt->MaxHP = kEndless;
      grunt->SetHP(kEndless);
    }
  }
  // Swarm enemies from the shipped template on a grid of 0.6 m over the whole room, released
  // by the server as a spawn point releases them; they chase the players.
  void AddSwarm(int count) {
    constexpr int kSide = 32;  // 32 x 32 places of 0.6 m
    for (int i = 0; i < count; ++i) {
      const Vector3 spot{-kHalfRoom + 0.2f + static_cast<float>(i % kSide) * 0.6f, 0,
                         -kHalfRoom + 0.2f + static_cast<float>(i / kSide % kSide) * 0.6f};
      if (SceneObject* object = host->Server().InstantiateTemplate("templates/Enemy_Swarm", spot))
        host->Server().Spawn(object);
    }
  }
  // The players' shots fill the room up to `kBullets` again: each from a player, north
  // into the grunts within 60 degrees.
  void TopUpBullets(size_t inFlight) {
    host->Do([&] {
      std::vector<PlayerController*> players = host->Players();
      engine::Random& dice = host->runtime.Rng();
      const engine::AssetRef bullet{"templates/PlayerBullet"};
      for (size_t n = inFlight; n < kBullets; ++n) {
        PlayerController* shooter = players[n % players.size()];
        const float yaw = dice.Range(-60.f, 60.f);
        SpawnBullet(host->runtime, bullet, shooter->GetTransform().Position() + Vector3{0, 1, 0},
                    engine::Quaternion::Euler(0, yaw, 0), "Player", [&](Bullet& shot) {
                      shot.lifeTime = 1.5f;
                      shot.damage = 10;
                      shot.speed = 22;
                      shot.ownerPlayerId = shooter->playerID.Get();
                    });
      }
    });
  }
  void StepClients() {
    for (auto& client : clients) client->runtime.Step(gametest::kFrameStep);
  }

  static bool Fail(std::string& failure, std::string why) {
    failure = std::move(why);
    return false;
  }
};

}  // namespace tamo::benchgame
