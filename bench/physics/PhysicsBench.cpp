#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "BenchRoom.h"
#include "engine/physics/PhysicsWorld.h"

namespace tamo::engine {
namespace {

using namespace bench_room;

// A room full of characters: circles moved by velocity the way the game moves players and
// enemies (dynamic, damped, fixed rotation), among static box walls with a border round the
// area. Each character walks a circle of about 8 units, so bodies keep meeting walls and
// each other; contacts are drained every step as the frame would.
struct CharacterScene {
  PhysicsWorld world;
  std::vector<BodyId> bodies;
  std::vector<float> headings;
  std::vector<float> speeds;
  std::size_t events = 0;

  CharacterScene(int characters, int walls) {
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(0, 1);
    AddWalls(world, random, walls);
    for (int i = 0; i < characters; ++i) {
      const Vector2 position{1 + unit(random) * (kArea - 2), 1 + unit(random) * (kArea - 2)};
      bodies.push_back(AddWalker(world, position, 0.3f));
      headings.push_back(unit(random) * 6.2831853f);
      speeds.push_back(3 + unit(random) * 3);
    }
  }

  void Frame() {
    for (std::size_t i = 0; i < bodies.size(); ++i) {
      headings[i] += 0.5f * kStep;
      world.SetVelocity(bodies[i], {std::cos(headings[i]) * speeds[i], std::sin(headings[i]) * speeds[i]});
    }
    world.Step(kStep);
    events += world.DrainContacts().size();
  }
};

void BM_StepCharactersAmongWalls(benchmark::State& state) {
  CharacterScene scene(static_cast<int>(state.range(0)), 200);
  for (int i = 0; i < 120; ++i) scene.Frame();  // let the overlaps of the random start settle
  scene.events = 0;
  for (auto _ : state) scene.Frame();
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["events/step"] =
      benchmark::Counter(static_cast<double>(scene.events) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StepCharactersAmongWalls)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

// Explosion-style queries in the same scene: radius 2.5 circles at random points.
void BM_OverlapCircle(benchmark::State& state) {
  CharacterScene scene(2000, 200);
  for (int i = 0; i < 120; ++i) scene.Frame();
  std::mt19937 random(99);
  std::uniform_real_distribution<float> coord(0, kArea);
  std::size_t found = 0;
  for (auto _ : state) {
    found += scene.world.OverlapCircle({coord(random), coord(random)}, 2.5f).size();
  }
  benchmark::DoNotOptimize(found);
  state.counters["hits/query"] =
      benchmark::Counter(static_cast<double>(found) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_OverlapCircle)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tamo::engine
