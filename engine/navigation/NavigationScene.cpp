/*
 * Keeps a navmesh and a crowd for each loaded scene and steps them from a frame hook. Entries are
 * found by scene for loading and dropping, and by id for agents, whose bindings store that id. A
 * crowd is looked up from the binding again on each use, so dropping a mesh needs no notice to its
 * agents: their bindings just stop resolving. Behaviours are held through Ref, and those that no
 * longer resolve are skipped and swept out.
 */
#include "engine/navigation/NavigationScene.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/navigation/CrowdAgentBehaviour.h"
#include "engine/scene/SceneManager.h"

namespace tamo::engine {

NavigationScene::~NavigationScene() {
  // Attach sets the pointer together with the hook and the listener, so without it there is
  // nothing to remove. Both callbacks capture this and must not outlive it.
  if (!_runtime) return;
  _runtime->RemoveFrameHook(_hook);
  _runtime->Scenes().RemoveListener(_unloadListener);
}

NavigationScene& NavigationScene::Of(Runtime& runtime) {
  NavigationScene& scene = runtime.GetServices().Get<NavigationScene>();
  // Attaching a second time would add another hook and step the crowds twice a frame.
  if (!scene._runtime) scene.Attach(runtime);
  return scene;
}

void NavigationScene::Attach(Runtime& runtime) {
  _runtime = &runtime;
  _hook = runtime.AddFrameHook(FramePhase::Systems, [this] { Step(_runtime->Clock().DeltaTime()); });
  _unloadListener = runtime.Scenes().AddUnloadedListener([this](const Scene& gone) { DropMesh(gone.id); });
}

const NavigationScene::MeshEntry* NavigationScene::FindByScene(SceneId scene) const {
  for (const MeshEntry& entry : _meshes)
    if (entry.scene == scene) return &entry;
  return nullptr;
}

const NavigationScene::MeshEntry* NavigationScene::FindById(int id) const {
  // Ids are handed out from 1, which leaves 0 free to mean no mesh.
  if (id == 0) return nullptr;
  for (const MeshEntry& entry : _meshes)
    if (entry.id == id) return &entry;
  return nullptr;
}

bool NavigationScene::LoadMesh(SceneId scene, std::span<const std::uint8_t> blob, std::string& error) {
  // A replaced mesh goes whatever the new one turns out to be: the scene's content said
  // this is its mesh, and keeping the old one would hide the fault.
  DropMesh(scene);
  MeshEntry entry;
  entry.mesh = NavMesh::Load(blob, error);
  if (!entry.mesh) return false;
  // The same search box that Locate later reads back from the crowd's definition.
  entry.mesh->SetSearchExtents(_crowdDef.searchExtents);
  entry.crowd = Crowd::Create(*entry.mesh, _crowdDef, error);
  if (!entry.crowd) return false;
  // An id is spent only once both mesh and crowd exist; the early returns above leave the list
  // without an entry for this scene.
  entry.id = _nextMeshId++;
  entry.scene = scene;
  // Moving the entry moves the unique_ptrs, so the mesh stays at the address the crowd was created
  // with.
  _meshes.push_back(std::move(entry));
  // Agents that woke before their room's mesh, or stood on the mesh it replaces, step onto it now.
  for (CrowdAgentBehaviour* agent : LiveAgents()) agent->JoinIfOff();
  return true;
}

void NavigationScene::DropMesh(SceneId scene) {
  std::erase_if(_meshes, [scene](const MeshEntry& entry) { return entry.scene == scene; });
}

NavMesh* NavigationScene::MeshOf(SceneId scene) const {
  const MeshEntry* entry = FindByScene(scene);
  return entry ? entry->mesh.get() : nullptr;
}

SceneId NavigationScene::SceneOfMesh(int mesh) const {
  const MeshEntry* entry = FindById(mesh);
  return entry ? entry->scene : 0;
}

std::optional<NavMeshHit> NavigationScene::Locate(Vector3 point) const {
  std::optional<NavMeshHit> best;
  float bestDistance = 0;
  for (const MeshEntry& entry : _meshes) {
    const std::optional<Vector3> snapped =
        entry.mesh->ClosestPoint(point, entry.crowd->Definition().searchExtents);
    if (!snapped) continue;
    const float distance = Vector3::Distance(point, *snapped);
    // A point 0.3 from one mesh and 1.1 from another gets the first. On equal distances the mesh
    // loaded earlier wins, as the comparison is strict.
    if (!best || distance < bestDistance) {
      best = NavMeshHit{entry.id, *snapped};
      bestDistance = distance;
    }
  }
  return best;
}

NavPath NavigationScene::FindPath(Vector3 from, Vector3 to) const {
  const std::optional<NavMeshHit> start = Locate(from);
  if (!start) return {};
  // Locate has just taken this id from _meshes and nothing in between changes the list, so the
  // entry is there.
  const MeshEntry* entry = FindById(start->mesh);
  return entry->mesh->FindPath(from, to);
}

Crowd* NavigationScene::CrowdOf(int mesh) const {
  const MeshEntry* entry = FindById(mesh);
  return entry ? entry->crowd.get() : nullptr;
}

Crowd* NavigationScene::CrowdOf(const NavBinding& binding) const {
  Crowd* crowd = CrowdOf(binding.mesh);
  // A live mesh is not enough: the agent must still be in its crowd, or the caller would act on an
  // id that has been removed.
  return crowd && crowd->Contains(binding.agent) ? crowd : nullptr;
}

NavBinding NavigationScene::Join(const AgentParams& params, Vector3 position) {
  const std::optional<NavMeshHit> hit = Locate(position);
  if (!hit) return {};
  Crowd* crowd = CrowdOf(hit->mesh);
  // The agent starts at the snapped point, not at the one asked for.
  const AgentId id = crowd->AddAgent(params, hit->position);
  if (id.IsNull()) return {};
  return {hit->mesh, id};
}

void NavigationScene::Leave(NavBinding& binding) {
  // A binding to a dropped mesh finds no crowd and is only cleared. Clearing it also makes a
  // second Leave do nothing.
  if (Crowd* crowd = CrowdOf(binding.mesh)) crowd->RemoveAgent(binding.agent);
  binding = {};
}

void NavigationScene::Register(CrowdAgentBehaviour& agent) {
  Ref<CrowdAgentBehaviour> ref(&agent);
  // A behaviour listed twice would get its step callbacks twice a frame.
  if (std::find(_agents.begin(), _agents.end(), ref) == _agents.end()) _agents.push_back(ref);
}

void NavigationScene::Unregister(CrowdAgentBehaviour& agent) {
  Ref<CrowdAgentBehaviour> ref(&agent);
  std::erase_if(_agents, [&ref](const Ref<CrowdAgentBehaviour>& r) { return r == ref || !r; });
}

std::vector<CrowdAgentBehaviour*> NavigationScene::LiveAgents() const {
  std::vector<CrowdAgentBehaviour*> live;
  live.reserve(_agents.size());
  for (const Ref<CrowdAgentBehaviour>& ref : _agents)
    if (CrowdAgentBehaviour* agent = ref.Get()) live.push_back(agent);
  return live;
}

void NavigationScene::Step(float dt) {
  std::erase_if(_agents, [](const Ref<CrowdAgentBehaviour>& r) { return !r; });
  const std::vector<CrowdAgentBehaviour*> agents = LiveAgents();
  // The agents come from a snapshot, so one that registers during these callbacks gets its own
  // from the next frame on. AfterStep waits until all crowds have moved.
  for (CrowdAgentBehaviour* agent : agents) agent->BeforeStep();
  for (MeshEntry& entry : _meshes) entry.crowd->Update(dt);
  for (CrowdAgentBehaviour* agent : agents) agent->AfterStep();
}

}  // namespace tamo::engine
