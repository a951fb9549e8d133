// Navigation hot paths: a crowd of chasers stepping every frame, and a room's navmesh bake.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/navigation/Crowd.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshBuild.h"

namespace tamo::engine {
namespace {

// A square room of `size` metres with rows of wall segments, gaps between them.
NavMeshBuildInput RoomWithWalls(float size) {
  NavMeshBuildInput input;
  input.AddFloorRect(0, 0, size, size);
  for (float z = 10; z < size - 5; z += 10)
    for (float x = (static_cast<int>(z) / 10 % 2) * 5.0f; x < size - 4; x += 12)
      input.AddObstacle(NavBox::FromMinMax({x, 0, z - 0.2f}, {x + 8, 2, z + 0.2f}));
  input.AddObstacle({{size / 2, 1, size / 2}, {0.4f, 2, 6}, 45});
  return input;
}

// Arguments: room side in metres, cell size in centimetres (10 is the default setting).
void BM_NavMeshBuild(benchmark::State& state) {
  const NavMeshBuildInput input = RoomWithWalls(static_cast<float>(state.range(0)));
  NavMeshBuildSettings settings;
  settings.cellSize = static_cast<float>(state.range(1)) / 100;
  int polygons = 0;
  for (auto _ : state) {
    NavMeshBuildResult result = BuildNavMesh(input, settings);
    if (!result.Ok()) state.SkipWithError(result.error.c_str());
    polygons = result.polygonCount;
    benchmark::DoNotOptimize(result.blob.bytes.data());
  }
  state.counters["polygons"] = polygons;
}
BENCHMARK(BM_NavMeshBuild)->Args({30, 10})->Args({30, 20})->Args({60, 10})->Unit(benchmark::kMillisecond);

void BM_NavMeshLoad(benchmark::State& state) {
  const NavMeshBlob blob = BuildNavMesh(RoomWithWalls(30)).blob;
  for (auto _ : state) {
    std::string error;
    auto mesh = NavMesh::Load(blob.bytes, error);
    benchmark::DoNotOptimize(mesh.get());
  }
  state.counters["bytes"] = static_cast<double>(blob.bytes.size());
}
BENCHMARK(BM_NavMeshLoad)->Unit(benchmark::kMicrosecond);

// Arguments: agent count, avoidance quality (0 none .. 4 high; 3 is the default).
// Agents chase four targets circling the room; like swarm enemies they are given the
// nearest target's position again once a second (every 60 frames), staggered by agent.
void BM_CrowdUpdate(benchmark::State& state) {
  constexpr float kSize = 60;
  constexpr float kDt = 1.0f / 60;
  const int agentCount = static_cast<int>(state.range(0));
  std::string error;
  const auto mesh = NavMesh::Load(BuildNavMesh(RoomWithWalls(kSize)).blob.bytes, error);
  if (!mesh) {
    state.SkipWithError(error.c_str());
    return;
  }
  CrowdDef def;
  def.maxAgents = agentCount;
  const auto crowd = Crowd::Create(*mesh, def, error);
  std::vector<AgentId> agents;
  const int side = static_cast<int>(std::ceil(std::sqrt(agentCount)));
  for (int i = 0; static_cast<int>(agents.size()) < agentCount && i < side * side * 2; ++i) {
    const float x = 1 + (kSize - 2) * static_cast<float>(i % side) / static_cast<float>(side);
    const float z = 1 + (kSize - 2) * static_cast<float>(i / side % side) / static_cast<float>(side);
    AgentParams params;
    params.avoidance = static_cast<AvoidanceQuality>(state.range(1));
    if (const AgentId id = crowd->AddAgent(params, {x, 0, z})) agents.push_back(id);
  }
  const auto target = [&](int which, int frame) {
    const float angle = static_cast<float>(frame) * kDt * 0.3f + static_cast<float>(which) * 1.5708f;
    return Vector3{kSize / 2 + 20 * std::cos(angle), 0, kSize / 2 + 20 * std::sin(angle)};
  };
  int frame = 0;
  const auto retarget = [&](std::size_t i) {
    const Vector3 p = crowd->Position(agents[i]);
    Vector3 best = target(0, frame);
    for (int t = 1; t < 4; ++t)
      if (Vector3::Distance(p, target(t, frame)) < Vector3::Distance(p, best)) best = target(t, frame);
    crowd->SetDestination(agents[i], best);
  };
  for (std::size_t i = 0; i < agents.size(); ++i) retarget(i);
  for (int warm = 0; warm < 120; ++warm, ++frame) crowd->Update(kDt);  // past the first path requests

  for (auto _ : state) {
    for (std::size_t i = static_cast<std::size_t>(frame % 60); i < agents.size(); i += 60) retarget(i);
    crowd->Update(kDt);
    ++frame;
  }
  state.counters["agents"] = static_cast<double>(agents.size());
}
BENCHMARK(BM_CrowdUpdate)
    ->Args({100, 3})
    ->Args({500, 3})
    ->Args({500, 1})
    ->Args({500, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tamo::engine
