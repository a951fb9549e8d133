/*
 * Keeps a scene object's transform and its agent in a crowd in step. Joins go through TryJoin,
 * which stores the binding, hands the behaviour's state to the crowd and moves the transform onto
 * the agent. After that CurrentCrowd resolves the binding wherever the crowd is needed, and no
 * crowd pointer is kept as a field. BeforeStep carries outside changes of the transform into the
 * crowd and AfterStep brings the agent's result back, so they belong on either side of the crowd's
 * update. _written links the two: it lets BeforeStep tell an outside move from the behaviour's
 * own.
 */
#include "engine/navigation/CrowdAgentBehaviour.h"

#include "engine/core/Runtime.h"
#include "engine/navigation/Crowd.h"
#include "engine/scene/SceneObject.h"

namespace tamo::engine {
namespace {

// Below this the transform is where we put it: float noise from the parent chain.
constexpr float kMovedFromOutside = 1e-3f;

}  // namespace

NavigationScene& CrowdAgentBehaviour::Navigation() const { return NavigationScene::Of(runtime()); }

Crowd* CrowdAgentBehaviour::CurrentCrowd() const {
  if (_binding.IsNull() || !Registry()) return nullptr;
  return Navigation().CrowdOf(_binding);
}

bool CrowdAgentBehaviour::IsOnNavMesh() const {
  const Crowd* crowd = CurrentCrowd();
  return crowd && crowd->IsOnMesh(_binding.agent);
}

SceneId CrowdAgentBehaviour::MeshScene() const {
  return CurrentCrowd() ? Navigation().SceneOfMesh(_binding.mesh) : 0;
}

Vector3 CrowdAgentBehaviour::Velocity() const {
  const Crowd* crowd = CurrentCrowd();
  return crowd ? crowd->Velocity(_binding.agent) : Vector3::Zero();
}

Vector3 CrowdAgentBehaviour::NextPosition() const {
  if (const Crowd* crowd = CurrentCrowd()) return crowd->NextPosition(_binding.agent);
  // A position still waiting for a join wins over the transform, which has not been moved there
  // yet.
  return _pendingPosition.value_or(GetTransform().Position());
}

void CrowdAgentBehaviour::OnEnable() {
  Navigation().Register(*this);
  JoinIfOff();
}

void CrowdAgentBehaviour::OnDisable() {
  NavigationScene& navigation = Navigation();
  navigation.Leave(_binding);
  navigation.Unregister(*this);
  _written.reset();
}

void CrowdAgentBehaviour::JoinIfOff() {
  if (!IsActiveAndEnabled() || CurrentCrowd()) return;
  _binding = {};
  const Vector3 at = _pendingPosition.value_or(GetTransform().Position());
  // A failed join keeps the pending position, so the next attempt tries the same spot; a
  // successful one drops it, so a later rejoin starts from the transform.
  if (TryJoin(at)) _pendingPosition.reset();
}

bool CrowdAgentBehaviour::TryJoin(Vector3 position) {
  NavigationScene& navigation = Navigation();
  _binding = navigation.Join(Params(), position);
  Crowd* crowd = navigation.CrowdOf(_binding);
  if (!crowd) {
    _binding = {};
    // No mesh near is the normal wait for a room; a mesh that will not take the agent is a fault.
    if (!_joinRefusedLogged && navigation.Locate(position)) {
      _joinRefusedLogged = true;
      runtime().Log().Write(
          LogType::Warning,
          "navigation agent on '" + Owner().Name() +
              "' cannot join the mesh under it: the crowd is full or its settings are invalid",
          Owner().Name());
    }
    return false;
  }
  _joinRefusedLogged = false;
  ApplyState(*crowd);
  // Position only: ApplyState has just given the crowd the object's facing, so there is no
  // rotation to bring back.
  WriteTransform(false);
  OnJoined();
  return true;
}

void CrowdAgentBehaviour::ApplyState(Crowd& crowd) {
  crowd.SetRotation(_binding.agent, GetTransform().Rotation());
  crowd.SetStopped(_binding.agent, _stopped);
  crowd.SetUpdatePosition(_binding.agent, _updatePosition);
  crowd.SetUpdateRotation(_binding.agent, _updateRotation);
}

bool CrowdAgentBehaviour::PushParams() {
  Crowd* crowd = CurrentCrowd();
  // Being in no crowd counts as success: the new field value stays, and the next join reads it
  // through Params().
  if (!crowd || crowd->SetParams(_binding.agent, Params())) return true;
  runtime().Log().Write(
      LogType::Warning,
      "navigation agent on '" + Owner().Name() + "' refused invalid settings; kept the old ones",
      Owner().Name());
  return false;
}

bool CrowdAgentBehaviour::Relocate(Vector3 position, bool keepPath) {
  NavigationScene& navigation = Navigation();
  if (!IsActiveAndEnabled()) {
    // Taken up on enable; the answer is whether there will be a mesh to stand on.
    _pendingPosition = position;
    return navigation.Locate(position).has_value();
  }
  const std::optional<NavMeshHit> hit = navigation.Locate(position);
  if (!hit) return false;
  Crowd* crowd = CurrentCrowd();
  if (crowd && hit->mesh == _binding.mesh) {
    const bool moved =
        keepPath ? crowd->SetNextPosition(_binding.agent, position) : crowd->Warp(_binding.agent, position);
    if (moved) WriteTransform(false);
    return moved;
  }
  // Another room's mesh: the agent changes crowds, taking its destination along if asked.
  const std::optional<Vector3> destination =
      crowd && keepPath ? crowd->Destination(_binding.agent) : std::nullopt;
  // The old destination is read before this point, because the join below replaces _binding.
  navigation.Leave(_binding);
  if (!TryJoin(position)) return false;
  // Looked up again, as `crowd` still points to the one just left.
  if (destination) CurrentCrowd()->SetDestination(_binding.agent, *destination);
  return true;
}

void CrowdAgentBehaviour::WriteTransform(bool rotationToo) {
  Crowd* crowd = CurrentCrowd();
  if (!crowd) return;
  Transform& transform = GetTransform();
  if (_updatePosition) {
    transform.SetPosition(crowd->Position(_binding.agent));
    // Read back from the transform, not the crowd, so rounding in the parent chain is already part
    // of the value. With 5.0002 stored here, an untouched object differs by 0 in BeforeStep, while
    // one moved to 5.5 differs by about 0.5, over the 0.001 limit, and is relocated.
    _written = transform.Position();
  }
  if (rotationToo && _updateRotation) transform.SetRotation(crowd->Rotation(_binding.agent));
}

void CrowdAgentBehaviour::BeforeStep() {
  if (!IsActiveAndEnabled()) return;
  Crowd* crowd = CurrentCrowd();
  if (!crowd) {
    JoinIfOff();
    return;
  }
  Transform& transform = GetTransform();
  if (_updatePosition && _written && Vector3::Distance(transform.Position(), *_written) > kMovedFromOutside) {
    const Vector3 placed = transform.Position();
    if (!Relocate(placed, true)) {
      // Put where no mesh is: off the mesh until one is near, and the transform stays put.
      Navigation().Leave(_binding);
      _written.reset();
      return;
    }
    // The relocation may have put the agent in another crowd.
    crowd = CurrentCrowd();
  }
  if (_updateRotation) crowd->SetRotation(_binding.agent, transform.Rotation());
}

void CrowdAgentBehaviour::AfterStep() {
  if (IsActiveAndEnabled()) WriteTransform(true);
}

}  // namespace tamo::engine
