// Targets and destinations of an enemy.

#include <cmath>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/enemies/EnemyBase.h"
#include "game/match/MatchManager.h"
#include "game/player/PlayerController.h"

namespace tamo {

using engine::Vector3;

void EnemyBase::SetTarget(engine::SceneObject* newTarget) {
  if (!ServerOnly("void EnemyBase::SetTarget(GameObject)")) return;
  OnTargetChanged(newTarget);
  // The destination is taken from Target as it stands after the change; with no target the old
  // destination stays.
  if (engine::SceneObject* target = Target.Get().Get()) SetTarget(target->GetTransform().Position());
}

// A static enemy keeps to where it stands, whatever it is pointed at.
void EnemyBase::SetTarget(Vector3 newTarget) {
  if (!ServerOnly("void EnemyBase::SetTarget(Vector3)")) return;
  const Vector3 own = GetTransform().Position();
  // The enemy's own height replaces the target's: a target at (4, 3, 7) and an enemy at height 0
  // give (4, 0, 7).
  const Vector3 destination{newTarget.x, own.y, newTarget.z};
  if (destination == _navMeshDestination.Get()) return;
  OnNavMeshDestinationChanged(EnemyBehavior.Get() != Behavior::STATIC ? destination : own);
}

engine::SceneObject* EnemyBase::getTargetPlayer(Vector3 t, float distance) {
  if (!ServerOnly("GameObject EnemyBase::getTargetPlayer(Vector3, float)")) return nullptr;
  MatchManager* match = MatchManager::Instance(runtime());
  if (!match) return nullptr;
  engine::SceneObject* found = nullptr;
  // The limit shrinks to each player found, so the nearest wins. With a distance of 10 and players
  // at 8, 6 and 6, the second 6 is returned, since an equal distance also passes. A player exactly
  // at `distance` counts.
  float limit = distance;
  for (const engine::Ref<PlayerController>& handle : match->activePlayers) {
    PlayerController* player = handle.Get();
    if (!player) continue;
    const float d = Vector3::Distance(player->GetTransform().Position(), t);
    if (d <= limit) {
      found = &player->Owner();
      limit = d;
    }
  }
  return found;
}

// Picks a random direction and, for nearly every draw, goes the full distance along it. From
// height 0 with distance 5, draws of 30 and -40 give the offset (150, 0, -200) of length 250;
// scaled by 5/250 it becomes (3, 0, -4), which is 5 long. A distance of zero or less returns t and
// draws no random numbers.
Vector3 EnemyBase::getNewRandomTargetVector3(Vector3 t, float distance) {
  if (!ServerOnly("Vector3 EnemyBase::getNewRandomTargetVector3(Vector3, float)")) return {};
  if (distance <= 0) return t;
  engine::Random& random = runtime().Rng();
  const float rx = static_cast<float>(random.Range(-100, 100));
  const float rz = static_cast<float>(random.Range(-100, 100));
  Vector3 o{rx * distance, t.y, rz * distance};
  if (Vector3::Distance(o, t) < distance) {
    o.x += distance;
    o.z += distance;
  }
  // Clamped to `distance`, its height counted in the length.
  const float length = o.Magnitude();
  if (length > distance) o = o * (distance / length);
  // The offset's height served only for the length; the result stays at the height of t.
  return Vector3{t.x + o.x, t.y, t.z + o.z};
}

}  // namespace tamo
