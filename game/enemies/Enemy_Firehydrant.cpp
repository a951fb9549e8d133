/*
 * Signs the hydrant up with its system and halts its hops on contact. The server sets the path
 * agent's top speed to 0, which stops the movement but not the state: Enemy_Firehydrant_System
 * still ends the hop on arrival or after two seconds.
 */
#include "game/enemies/Enemy_Firehydrant.h"

#include "engine/core/Runtime.h"
#include "engine/navigation/PathAgent.h"
#include "engine/scene/Collision.h"
#include "engine/scene/SceneObject.h"
#include "game/enemies/EnemyPosition.h"
#include "game/enemies/Enemy_Firehydrant_System.h"

namespace tamo {

bool StopsHop(const engine::SceneObject& touched) {
  return touched.CompareTag("Untagged") && touched.Name() != "Ground";
}

void Enemy_Firehydrant::Awake() {
  EnemyBase::Awake();
  Enemy_Firehydrant_System::Install(runtime());
}

// The hop ends where it is; the next state change starts the agent again.
void Enemy_Firehydrant::OnTriggerEnter(engine::Collider&) {
  if (!IsServer()) return;
  if (engine::PathAgent* agent = _ai.Get()) agent->SetMaxSpeed(0);
}

void Enemy_Firehydrant::OnCollisionEnter(const engine::Collision& collision) {
  // otherObject may be null, so it is tested before StopsHop takes it by reference.
  if (!IsServer() || !collision.otherObject || !StopsHop(*collision.otherObject)) return;
  if (engine::PathAgent* agent = _ai.Get()) agent->SetMaxSpeed(0);
}

void Enemy_Firehydrant::AddTypeComponent(engine::World& world, engine::Entity entity) {
  world.Add<EnemyOfType<Enemy_Firehydrant>>(entity, engine::Ref<Enemy_Firehydrant>(this));
}

}  // namespace tamo
