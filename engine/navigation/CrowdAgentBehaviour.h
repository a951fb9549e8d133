#pragma once

#include <optional>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/CrowdTypes.h"
#include "engine/navigation/NavigationScene.h"
#include "engine/scene/Component.h"

namespace tamo::engine {

class Crowd;

// What the navigation agents of scene objects share: a place in the crowd of the mesh
// under the object while the behaviour is enabled (out of every crowd while disabled),
// and a transform that follows the agent.
//
// Joining: on enable, and every frame while off a mesh, the agent joins the mesh under
// its transform (or under the position given to Warp / SetNextPosition while it was
// off). A transform moved from outside while the agent updates the position counts as
// a warp there; moved where no mesh is, the agent leaves its mesh and waits for one.
// Warping onto another room's mesh moves the agent into that mesh's crowd.
class CrowdAgentBehaviour : public Behaviour {
 public:
  bool IsOnNavMesh() const;
  // The scene whose mesh the agent walks; 0 while it is on none.
  SceneId MeshScene() const;
  const NavBinding& Binding() const { return _binding; }

  Vector3 Velocity() const;
  // Where the simulation has the agent; the transform follows it while the agent
  // updates the position. Off a mesh, the transform's position.
  Vector3 NextPosition() const;

  void OnEnable() override;
  void OnDisable() override;

  // Driven by the navigation scene.
  void JoinIfOff();
  void BeforeStep();
  void AfterStep();

 protected:
  // The crowd parameters from the derived behaviour's own fields.
  virtual AgentParams Params() const = 0;
  // Called after the agent entered a crowd (on enable, a new mesh, a re-homing warp).
  virtual void OnJoined() {}

  NavigationScene& Navigation() const;
  // The crowd holding the agent, or null while it is off every mesh.
  Crowd* CurrentCrowd() const;
  // Pushes Params() to the crowd; false when the crowd refuses them (logged).
  bool PushParams();
  // Sets one field of Params() and pushes it; a value the crowd refuses is undone.
  template <class T>
  void SetParam(T& field, T value) {
    const T old = field;
    field = value;
    if (!PushParams()) field = old;
  }
  // Teleports onto the mesh under `position`, changing crowds if that is another mesh.
  // keepPath replans the current destination from there. False when no mesh is near.
  bool Relocate(Vector3 position, bool keepPath);
  void WriteTransform(bool rotationToo);

  bool _updatePosition = true;
  bool _updateRotation = true;
  bool _stopped = false;

 private:
  bool TryJoin(Vector3 position);
  void ApplyState(Crowd& crowd);

  NavBinding _binding;
  std::optional<Vector3> _pendingPosition;  // given while off a mesh: where to join
  std::optional<Vector3> _written;          // the transform position last written
  bool _joinRefusedLogged = false;          // said once: the join is retried every frame
};

}  // namespace tamo::engine
