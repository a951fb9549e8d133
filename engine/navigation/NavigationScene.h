#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/Crowd.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/SceneObject.h"

namespace tamo::engine {

class Runtime;
class CrowdAgentBehaviour;

// Where an agent stands in the navigation scene: which mesh's crowd holds it and its id
// there. Mesh ids are never reused, so a binding to a dropped mesh reads as missing.
struct NavBinding {
  int mesh = 0;  // 0: not on any mesh
  AgentId agent;

  bool IsNull() const { return mesh == 0; }
};

// A mesh found under a point: which one, and the point snapped onto it.
struct NavMeshHit {
  int mesh = 0;
  Vector3 position;
};

// The navigation of one runtime: the navmesh of each loaded room scene (rooms load
// additively, so several at once) and a crowd walking each. A mesh belongs to the scene
// it was loaded for and goes when that scene unloads. Once per frame, after the update
// segment, every crowd steps by the frame's game time and the transforms of the agent
// behaviours follow their agents.
class NavigationScene {
 public:
  NavigationScene() = default;
  ~NavigationScene();
  NavigationScene(const NavigationScene&) = delete;
  NavigationScene& operator=(const NavigationScene&) = delete;

  // The runtime's navigation scene, hooked into its frame and scene unloads on first use.
  static NavigationScene& Of(Runtime& runtime);

  // How the crowds of meshes loaded from now on are set up.
  void SetCrowdDef(const CrowdDef& def) { _crowdDef = def; }
  const CrowdDef& GetCrowdDef() const { return _crowdDef; }

  // Loads `blob` as the mesh of `scene`, replacing the one it had (its agents move onto
  // the new mesh). A bad blob leaves the scene without a mesh and says why in `error`.
  bool LoadMesh(SceneId scene, std::span<const std::uint8_t> blob, std::string& error);
  // Drops the scene's mesh and crowd; its agents are left off the mesh.
  void DropMesh(SceneId scene);
  bool HasMesh(SceneId scene) const { return FindByScene(scene) != nullptr; }
  NavMesh* MeshOf(SceneId scene) const;
  int MeshCount() const { return static_cast<int>(_meshes.size()); }
  // The scene whose mesh has this id; 0 when the mesh is gone.
  SceneId SceneOfMesh(int mesh) const;

  // The mesh nearest to `point` within the crowds' search box around it; among several
  // the one whose surface is closest.
  std::optional<NavMeshHit> Locate(Vector3 point) const;
  // A path on the mesh under `from`; invalid when `to` is not on that same mesh.
  NavPath FindPath(Vector3 from, Vector3 to) const;

  Crowd* CrowdOf(int mesh) const;
  Crowd* CrowdOf(const NavBinding& binding) const;
  // Adds an agent to the crowd of the mesh under `position`; a null binding when no mesh
  // is near or the crowd refuses it.
  NavBinding Join(const AgentParams& params, Vector3 position);
  void Leave(NavBinding& binding);

  // One navigation frame: agents that are off a mesh try to join one, agents whose
  // transform was moved from outside are warped there, the crowds step by `dt`, and
  // the transforms follow. The frame hook calls this with the frame's game time.
  void Step(float dt);

  // Agent behaviours register while enabled.
  void Register(CrowdAgentBehaviour& agent);
  void Unregister(CrowdAgentBehaviour& agent);
  int AgentCount() const { return static_cast<int>(_agents.size()); }

 private:
  struct MeshEntry {
    int id = 0;
    SceneId scene = 0;
    std::unique_ptr<NavMesh> mesh;  // declared before the crowd, which must go first
    std::unique_ptr<Crowd> crowd;
  };

  void Attach(Runtime& runtime);
  const MeshEntry* FindByScene(SceneId scene) const;
  const MeshEntry* FindById(int id) const;
  std::vector<CrowdAgentBehaviour*> LiveAgents() const;

  Runtime* _runtime = nullptr;
  int _hook = 0;
  int _unloadListener = 0;
  CrowdDef _crowdDef{128, 2.0f, {2, 4, 2}};
  std::vector<MeshEntry> _meshes;
  int _nextMeshId = 1;
  std::vector<Ref<CrowdAgentBehaviour>> _agents;
};

}  // namespace tamo::engine
