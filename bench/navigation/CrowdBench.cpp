// Navigation hot paths: a crowd of chasers stepping every frame, and a room's navmesh bake.
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/navigation/Crowd.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavMeshBuild.h"
#include "engine/navigation/NavigationScene.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"

namespace tamo::engine {
namespace {

// A square room of `size` metres with rows of wall segments, gaps between them.
NavMeshBuildInput RoomWithWalls(float size) {
  // The room depends on size alone, so separate calls with one size give the same floor and walls.
  NavMeshBuildInput input;
  input.AddFloorRect(0, 0, size, size);
  // Rows lie 10 m apart and stop short of the far edge. Each wall is 8 m long and starts 12 m
  // after the last, which leaves 4 m gaps; odd rows are shifted by 5 m so the gaps don't line up.
  // For size 30, row z = 10 has walls from x = 5 and 17, and row z = 20 from x = 0, 12 and 24.
  // That last one ends at 32, past the floor's edge.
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
  // Benchmark arguments are whole numbers, hence centimetres: 10 becomes 0.1 here.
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

// The bake runs once, before the timed loop. The loaded mesh goes out of scope in each pass, so
// the time covers freeing it as well as loading it.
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
  // Smallest square grid that holds the agents: 500 gives side 23, which is 529 cells.
  const int side = static_cast<int>(std::ceil(std::sqrt(agentCount)));
  // An agent can be refused, so the loop may go over the grid twice (the row index wraps through %
  // side) before it gives up. For 500 agents that is at most 1,058 tries. The crowd can end up
  // smaller than asked, which is why the counter reports agents.size().
  for (int i = 0; static_cast<int>(agents.size()) < agentCount && i < side * side * 2; ++i) {
    const float x = 1 + (kSize - 2) * static_cast<float>(i % side) / static_cast<float>(side);
    const float z = 1 + (kSize - 2) * static_cast<float>(i / side % side) / static_cast<float>(side);
    AgentParams params;
    params.avoidance = static_cast<AvoidanceQuality>(state.range(1));
    if (const AgentId id = crowd->AddAgent(params, {x, 0, z})) agents.push_back(id);
  }
  // The targets sit a quarter turn (1.5708 rad) apart on a circle of radius 20 m and turn at 0.3
  // rad/s, so they move at about 6 m/s. At frame 0, target 0 is at x = 50, z = 30.
  const auto target = [&](int which, int frame) {
    const float angle = static_cast<float>(frame) * kDt * 0.3f + static_cast<float>(which) * 1.5708f;
    return Vector3{kSize / 2 + 20 * std::cos(angle), 0, kSize / 2 + 20 * std::sin(angle)};
  };
  // Declared ahead of retarget, which captures it by reference and so sees the current frame on
  // each call.
  int frame = 0;
  const auto retarget = [&](std::size_t i) {
    const Vector3 p = crowd->Position(agents[i]);
    Vector3 best = target(0, frame);
    for (int t = 1; t < 4; ++t)
      if (Vector3::Distance(p, target(t, frame)) < Vector3::Distance(p, best)) best = target(t, frame);
    crowd->SetDestination(agents[i], best);
  };
  // The staggered loop below reaches an agent only on its own frame, so each one gets a first
  // destination here.
  for (std::size_t i = 0; i < agents.size(); ++i) retarget(i);
  for (int warm = 0; warm < 120; ++warm, ++frame) crowd->Update(kDt);  // past the first path requests

  for (auto _ : state) {
    // Agent i is due when frame % 60 equals i % 60. With 500 agents, that is nine of them on
    // remainders 0 to 19 and eight on the others. The retargeting is part of the measured time.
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

// --- enemy navigation beside bare DetourCrowd -------------------------------------------
// The same chase both ways: agents on a grid of the 60 m room, four targets circling it,
// each agent sent to its nearest target again once a second (staggered by agent).

constexpr float kChaseRoom = 60;
constexpr float kChaseDt = 1.0f / 60;

// A pure function of the target's number and the frame, so both chases see the same targets as
// long as their frame counters agree.
Vector3 ChaseTarget(int which, int frame) {
  const float angle = static_cast<float>(frame) * kChaseDt * 0.3f + static_cast<float>(which) * 1.5708f;
  return Vector3{kChaseRoom / 2 + 20 * std::cos(angle), 0, kChaseRoom / 2 + 20 * std::sin(angle)};
}

// The comparison is strict, so on a tie the lower-numbered target stays.
Vector3 NearestTarget(Vector3 from, int frame) {
  Vector3 best = ChaseTarget(0, frame);
  for (int t = 1; t < 4; ++t)
    if (Vector3::Distance(from, ChaseTarget(t, frame)) < Vector3::Distance(from, best))
      best = ChaseTarget(t, frame);
  return best;
}

// Fills the grid row by row and always returns count points, without looking at the walls. For 200
// the side is 15, and the last point (i = 199) is column 4, row 13: about x = 16.5, z = 51.3. A
// count of 0 never enters the loop, so there is no division by a zero side.
std::vector<Vector3> ChaseStarts(int count) {
  std::vector<Vector3> starts;
  const int side = static_cast<int>(std::ceil(std::sqrt(count)));
  for (int i = 0; static_cast<int>(starts.size()) < count; ++i)
    starts.push_back({1 + (kChaseRoom - 2) * static_cast<float>(i % side) / static_cast<float>(side), 0,
                      1 + (kChaseRoom - 2) * static_cast<float>(i / side % side) / static_cast<float>(side)});
  return starts;
}

// Baked on the first call and kept until the program ends, so both chases load the same bytes.
// That first call comes from a Start, outside the timed loops.
const NavMeshBlob& ChaseBlob() {
  static const NavMeshBlob blob = BuildNavMesh(RoomWithWalls(kChaseRoom)).blob;
  return blob;
}

// What the enemies use: NavMeshAgent behaviours on scene objects in a runtime's navigation
// scene, their transforms following the crowd.
struct EnemyNavigation {
  Runtime runtime;
  std::vector<NavMeshAgent*> agents;
  int frame = 0;

  bool Start(int count, std::string& error) {
    Runtime::Scope scope(runtime);
    const SceneId scene = runtime.Scenes().CreateScene("Room");
    NavigationScene& navigation = NavigationScene::Of(runtime);
    // Only the agent limit is changed; the other crowd settings stay as the scene had them.
    CrowdDef def = navigation.GetCrowdDef();
    def.maxAgents = count;
    navigation.SetCrowdDef(def);
    if (!navigation.LoadMesh(scene, ChaseBlob().bytes, error)) return false;
    for (const Vector3& start : ChaseStarts(count)) {
      SceneObject* object = runtime.CreateObject("Enemy");
      object->GetTransform().SetPosition(start);
      agents.push_back(object->AddComponent<NavMeshAgent>());
    }
    // Calls Step directly instead of Frame, so frame is still 0 when the first destinations are
    // chosen.
    navigation.Step(kChaseDt);  // every agent joins
    for (NavMeshAgent* agent : agents) agent->SetDestination(NearestTarget(agent->NextPosition(), frame));
    // Leaves frame at 120, a multiple of 60, so measuring begins with agents 0, 60, 120 and so on.
    for (int warm = 0; warm < 120; ++warm) Frame();
    return true;
  }
  void Frame() {
    for (std::size_t i = static_cast<std::size_t>(frame % 60); i < agents.size(); i += 60)
      agents[i]->SetDestination(NearestTarget(agents[i]->NextPosition(), frame));
    NavigationScene::Of(runtime).Step(kChaseDt);
    ++frame;
  }
};

// Detour's own crowd on the same mesh, with the agent parameters and avoidance settings the
// engine's crowd gives a default NavMeshAgent, and destinations snapped as it snaps them.
struct BareDetourCrowd {
  std::unique_ptr<NavMesh> mesh;
  // Owned by this struct. The destructor's body frees it before the members are destroyed, so the
  // mesh it was initialised with outlives it.
  dtCrowd* crowd = dtAllocCrowd();
  dtQueryFilter filter;
  std::vector<int> agents;
  int frame = 0;

  ~BareDetourCrowd() { dtFreeCrowd(crowd); }
  bool Start(int count, std::string& error) {
    mesh = NavMesh::Load(ChaseBlob().bytes, error);
    if (!mesh || !crowd->init(count, 2.0f, &mesh->Detour())) return false;
    // Starts from a set that init has filled, so the fields not assigned below keep Detour's
    // defaults.
    dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(0);
    // Each row holds divisions, rings and depth. The row's index is the number that
    // obstacleAvoidanceType refers to, so type 2 below selects {7, 2, 3}.
    constexpr std::array<std::array<unsigned char, 3>, 4> kLevels{
        {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}}};
    for (int i = 0; i < 4; ++i) {
      avoidance.velBias = 0.5f;
      avoidance.adaptiveDivs = kLevels[i][0];
      avoidance.adaptiveRings = kLevels[i][1];
      avoidance.adaptiveDepth = kLevels[i][2];
      crowd->setObstacleAvoidanceParams(i, &avoidance);
    }
    dtCrowdAgentParams params{};
    params.radius = 0.5f;
    params.height = 2;
    params.maxAcceleration = 8;
    params.maxSpeed = 3.5f;
    // Both ranges scale with the radius: 0.5 gives 6 m here and 15 m for path optimisation.
    params.collisionQueryRange = params.radius * 12;
    params.pathOptimizationRange = params.radius * 30;
    params.separationWeight = 2;
    params.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                         DT_CROWD_SEPARATION | DT_CROWD_OBSTACLE_AVOIDANCE;
    params.obstacleAvoidanceType = 2;  // Good
    for (const Vector3& start : ChaseStarts(count)) {
      float snapped[3];
      // Starts with no polygon near enough are left out, so agents can hold fewer than count; its
      // size is what the benchmark reports.
      if (!Snap(start, snapped)) continue;
      const int index = crowd->addAgent(snapped, &params);
      if (index >= 0) agents.push_back(index);
    }
    for (int index : agents) Send(index);
    for (int warm = 0; warm < 120; ++warm) Frame();
    return true;
  }
  // Searches 2 m to each side and 4 m up and down. Polygon reference 0 means nothing was found,
  // and out must then not be used.
  bool Snap(Vector3 point, float* out, dtPolyRef* ref = nullptr) {
    const float at[3] = {point.x, point.y, point.z};
    const float extents[3] = {2, 4, 2};
    dtPolyRef poly = 0;
    crowd->getNavMeshQuery()->findNearestPoly(at, extents, &filter, &poly, out);
    if (ref) *ref = poly;
    return poly != 0;
  }
  // Detour wants the target's polygon as well as a point on it, so Snap supplies both. If it finds
  // none, no request is made and the agent keeps its earlier target.
  void Send(int index) {
    const float* at = crowd->getAgent(index)->npos;
    float snapped[3];
    dtPolyRef poly = 0;
    if (Snap(NearestTarget({at[0], at[1], at[2]}, frame), snapped, &poly))
      crowd->requestMoveTarget(index, poly, snapped);
  }
  // Keeps the order of EnemyNavigation::Frame: send the agents that are due, update, then advance
  // the counter. The two must stay in step for their times to be comparable.
  void Frame() {
    for (std::size_t i = static_cast<std::size_t>(frame % 60); i < agents.size(); i += 60) Send(agents[i]);
    crowd->update(kChaseDt, nullptr);
    ++frame;
  }
};

// One frame each, out of line so callgrind can count them alone.
[[gnu::noinline]] void EnemyNavigationFrame(EnemyNavigation& navigation) { navigation.Frame(); }
[[gnu::noinline]] void BareDetourFrame(BareDetourCrowd& crowd) { crowd.Frame(); }

// Start does the loading, placing and warm-up before the loop, so only whole frames are timed.
void BM_EnemyNavigation(benchmark::State& state) {
  EnemyNavigation navigation;
  std::string error;
  if (!navigation.Start(static_cast<int>(state.range(0)), error)) return state.SkipWithError(error.c_str());
  for (auto _ : state) EnemyNavigationFrame(navigation);
  state.counters["agents"] = NavigationScene::Of(navigation.runtime).AgentCount();
}

void BM_BareDetourCrowd(benchmark::State& state) {
  BareDetourCrowd crowd;
  std::string error;
  if (!crowd.Start(static_cast<int>(state.range(0)), error)) return state.SkipWithError(error.c_str());
  for (auto _ : state) BareDetourFrame(crowd);
  state.counters["agents"] = static_cast<double>(crowd.agents.size());
}
// With no fixed count, the library picks the number of iterations and may call the function
// several times, each with a fresh Start.
BENCHMARK(BM_EnemyNavigation)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDetourCrowd)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
// One second of frames each, for callgrind.
BENCHMARK(BM_EnemyNavigation)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(60);
// Sixty iterations from frame 120 pass through each remainder of 60 once, so each agent is
// retargeted exactly once in the measured span.
BENCHMARK(BM_BareDetourCrowd)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace
}  // namespace tamo::engine
