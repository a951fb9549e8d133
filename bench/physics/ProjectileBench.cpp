// Bullets among walls and enemies: the projectile path against Box2D bullet bodies.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>
#include <unordered_set>
#include <vector>

#include "BenchRoom.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Projectiles.h"

namespace tamo::engine {
namespace {

using namespace bench_room;

constexpr float kBulletSpeed = 50;
constexpr float kBulletRadius = 0.1f;
constexpr int kBulletLayer = 1;  // walls and enemies stay on layer 0; bullets never touch bullets

enum class Flight { ProjectilePath, Box2DBullets };

// A 100 x 100 room with 200 static box walls (4 of them the border) and 200 enemies
// walking circles (dynamic, damped, as the game moves them), and N bullets flying at 50
// units a second. A bullet that touched anything, or left the room, is fired anew from a
// random place in a random direction, so the count stays N and both kinds of bullet do the
// same work: a sweep, a hit now and then, a re-fire.
class BulletScene {
 public:
  BulletScene(Flight flight, int bullets) : _flight(flight), _random(4321) {
    AddWalls(_world, _random, 200);
    for (int i = 0; i < 200; ++i) {
      _enemies.push_back(AddWalker(_world, RandomPoint(), 0.5f));
      _headings.push_back(Unit() * 6.2831853f);
    }
    _world.SetLayerCollision(kBulletLayer, kBulletLayer, false);
    for (int i = 0; i < bullets; ++i) Fire();
  }

  // Moves the enemies, steps the world (and the projectile path with it), re-fires.
  void Frame() {
    for (std::size_t i = 0; i < _enemies.size(); ++i) {
      _headings[i] += 0.5f * kStep;
      _world.SetVelocity(_enemies[i], Vector2{std::cos(_headings[i]), std::sin(_headings[i])} * 4);
    }
    _world.Step(kStep);
    Refire();
  }

  // The projectile path's share of a frame alone, in seconds: the same frame with the
  // path stepped by hand after the world instead of by the world.
  double FramePathOnly() {
    _world.RemoveContactSource(&_projectiles);
    for (std::size_t i = 0; i < _enemies.size(); ++i) {
      _headings[i] += 0.5f * kStep;
      _world.SetVelocity(_enemies[i], Vector2{std::cos(_headings[i]), std::sin(_headings[i])} * 4);
    }
    _world.Step(kStep);
    std::vector<ContactEvent> events;
    const auto start = std::chrono::steady_clock::now();
    _projectiles.StepContacts(_world, kStep, events);
    const auto stop = std::chrono::steady_clock::now();
    _world.AddContactSource(&_projectiles);
    _hits += events.size();
    for (const ContactEvent& e : events)
      if (e.phase == ContactPhase::Begin) Refire(e.a.projectile);
    RefireStrays();
    return std::chrono::duration<double>(stop - start).count();
  }

  std::size_t TakeHits() { return std::exchange(_hits, 0); }

 private:
  float Unit() { return std::uniform_real_distribution<float>(0, 1)(_random); }
  Vector2 RandomPoint() { return {1 + Unit() * (kArea - 2), 1 + Unit() * (kArea - 2)}; }
  Vector2 RandomVelocity() {
    const float heading = Unit() * 6.2831853f;
    return Vector2{std::cos(heading), std::sin(heading)} * kBulletSpeed;
  }
  static bool Outside(Vector2 p) { return p.x < -1 || p.y < -1 || p.x > kArea + 1 || p.y > kArea + 1; }

  void Fire() {
    if (_flight == Flight::ProjectilePath) {
      ProjectileDef def;
      def.position = RandomPoint();
      def.velocity = RandomVelocity();
      def.radius = kBulletRadius;
      def.layer = kBulletLayer;
      _shots.push_back(_projectiles.Launch(def));
      return;
    }
    BodyDef def;
    def.type = BodyType::Dynamic;
    def.position = RandomPoint();
    def.velocity = RandomVelocity();
    def.fixedRotation = true;
    def.bullet = true;
    ColliderDef circle;
    circle.shape = ShapeType::Circle;
    circle.radius = kBulletRadius;
    circle.layer = kBulletLayer;
    circle.density = 0.1f;
    const BodyId body = _world.CreateBody(def);
    _world.AddCollider(body, circle);
    _bodies.push_back(body);
  }

  void Refire(ProjectileId shot) {
    _projectiles.SetPosition(shot, RandomPoint());
    _projectiles.SetVelocity(shot, RandomVelocity());
  }
  void Refire(BodyId body) {
    _world.SetPosition(body, RandomPoint());
    _world.SetVelocity(body, RandomVelocity());
  }

  void Refire() {
    const std::vector<ContactEvent> events = _world.DrainContacts();
    _hits += events.size();
    if (_flight == Flight::ProjectilePath) {
      for (const ContactEvent& e : events)
        if (e.phase == ContactPhase::Begin && e.a.projectile) Refire(e.a.projectile);
    } else {
      _touched.clear();
      for (const ContactEvent& e : events) {
        if (e.phase != ContactPhase::Begin) continue;
        if (e.a.layer == kBulletLayer) _touched.insert(e.a.body);
        if (e.b.layer == kBulletLayer) _touched.insert(e.b.body);
      }
      for (BodyId body : _touched) Refire(body);
    }
    RefireStrays();
  }

  void RefireStrays() {
    for (ProjectileId shot : _shots)
      if (Outside(*_projectiles.GetPosition(shot))) Refire(shot);
    for (BodyId body : _bodies)
      if (Outside(*_world.GetPosition(body))) Refire(body);
  }

  Flight _flight;
  std::mt19937 _random;
  PhysicsWorld _world;
  Projectiles _projectiles{_world};
  std::vector<BodyId> _enemies;
  std::vector<float> _headings;
  std::vector<ProjectileId> _shots;
  std::vector<BodyId> _bodies;
  std::unordered_set<BodyId> _touched;
  std::size_t _hits = 0;
};

// The timed frame on its own, so that callgrind can count its instructions alone
// (--toggle-collect on this name).
[[gnu::noinline]] void MeasuredFrame(BulletScene& scene) { scene.Frame(); }

void Run(benchmark::State& state, Flight flight) {
  BulletScene scene(flight, static_cast<int>(state.range(0)));
  for (int i = 0; i < 30; ++i) scene.Frame();  // the random start's overlaps settle
  scene.TakeHits();
  for (auto _ : state) MeasuredFrame(scene);
  state.counters["contacts/step"] =
      benchmark::Counter(static_cast<double>(scene.TakeHits()) / static_cast<double>(state.iterations()));
}

void BM_ProjectilePath(benchmark::State& state) { Run(state, Flight::ProjectilePath); }
void BM_Box2DBulletBodies(benchmark::State& state) { Run(state, Flight::Box2DBullets); }

// The sweep of the projectiles alone, without the world's step of the enemies.
void BM_ProjectilePassOnly(benchmark::State& state) {
  BulletScene scene(Flight::ProjectilePath, static_cast<int>(state.range(0)));
  for (int i = 0; i < 30; ++i) scene.Frame();
  for (auto _ : state) state.SetIterationTime(scene.FramePathOnly());
}

#define BULLET_COUNTS Arg(1000)->Arg(2000)->Arg(4000)->Arg(5000)
BENCHMARK(BM_ProjectilePath)->BULLET_COUNTS->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Box2DBulletBodies)->BULLET_COUNTS->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectilePassOnly)->BULLET_COUNTS->UseManualTime()->Unit(benchmark::kMillisecond);
// Fixed counts of frames for callgrind (filter on "iterations:").
BENCHMARK(BM_ProjectilePath)->BULLET_COUNTS->Iterations(20);
BENCHMARK(BM_Box2DBulletBodies)->BULLET_COUNTS->Iterations(20);

}  // namespace
}  // namespace tamo::engine
