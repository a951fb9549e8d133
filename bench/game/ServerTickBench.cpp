// One server tick of a match at full load: the host and seven joined clients (eight
// players) over the in-memory network, 200 grunts made from the shipped template, 5,000
// bullets in flight and 30 walls. Only the host's frame is measured, with the shots fired in
// it; the clients run their frames outside the timing, as their own devices would.
#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/ecs/World.h"
#include "engine/physics/Colliders.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/scene/SceneObject.h"
#include "game/core/GameSetup.h"
#include "game/enemies/Enemy_Grunt.h"
#include "game/enemies/Health.h"
#include "game/match/TamoNetworkManager.h"
#include "game/projectiles/Bullet.h"
#include "game/projectiles/BulletSpawn.h"
#include "tests/game/support/GameDevices.h"

namespace tamo {
namespace {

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

  // Everybody in the start room with the fight on; false when a step of it never came.
  bool Start(std::string& failure) {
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
      AddWalls();
      AddGrunts();
    });
    Step(30);
    TopUpBullets(host->runtime.FindObjectsOfType<Bullet>().size());
    Step(10);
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

// The measured frame, out of line so callgrind can collect it alone: the shots that keep
// the load (as the players' fire commands would make them within the frame), then the frame.
[[gnu::noinline]] void MeasuredServerTick(FullMatch& match, size_t inFlight) {
  if (inFlight < static_cast<size_t>(kBullets)) match.TopUpBullets(inFlight);
  match.host->runtime.Step(gametest::kFrameStep);
}

// Arguments: one_thread 1 keeps every job on the calling thread, so callgrind (which counts
// the frame on the thread that runs it) counts the parallel lifetime pass too; shots_in_tick
// 0 fires the top-up before the measured frame, to show the frame without making them.
void BM_FullLoadServerTick(benchmark::State& state) {
  const bool shotsInTick = state.range(1) != 0;
  std::unique_ptr<tbb::global_control> oneThread;
  if (state.range(0) == 1)
    oneThread = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, 1);
  FullMatch match;
  std::string failure;
  if (!match.Start(failure)) {
    state.SkipWithError(failure.c_str());
    return;
  }
  size_t bullets = 0, fired = 0;
  for (auto _ : state) {
    state.PauseTiming();
    size_t before = match.host->runtime.FindObjectsOfType<Bullet>().size();
    if (!shotsInTick) {
      match.TopUpBullets(before);
      fired += static_cast<size_t>(kBullets) - before;
      before = kBullets;
    }
    state.ResumeTiming();
    MeasuredServerTick(match, before);
    state.PauseTiming();
    fired += static_cast<size_t>(kBullets) - before;
    bullets = match.host->runtime.FindObjectsOfType<Bullet>().size();
    match.StepClients();
    state.ResumeTiming();
  }
  state.counters["players"] = static_cast<double>(match.host->Players().size());
  state.counters["enemies"] =
      static_cast<double>(match.host->runtime.FindObjectsOfType<Enemy_Grunt>().size());
  // 5,000 fly as the tick begins; these are left once it has ended some.
  state.counters["bullets_at_end"] = static_cast<double>(bullets);
  // Bullets fired anew each tick to keep the load: as many ended the tick before.
  state.counters["fired_per_tick"] = static_cast<double>(fired) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FullLoadServerTick)
    ->ArgNames({"one_thread", "shots_in_tick"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);
BENCHMARK(BM_FullLoadServerTick)
    ->ArgNames({"one_thread", "shots_in_tick"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace tamo
