/*
 * Registers the rigidbody and the two collider shapes by name, binding field names to the members
 * they stand for.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/content/ComponentTypes.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"

namespace tamo::engine {

void RegisterPhysicsComponents(ComponentTypes& types) {
  types.Register<Rigidbody>("Rigidbody")
      .Field("isKinematic", &Rigidbody::isKinematic)
      .Field("linearDamping", &Rigidbody::linearDamping)
      .Field("fixedRotation", &Rigidbody::fixedRotation)
      .Field("continuous", &Rigidbody::continuous);
  // center and isTrigger are declared in Collider but listed under each shape, since Collider
  // itself is not registered here. A new shape has to list them again.
  types.Register<BoxCollider>("BoxCollider")
      .Field("size", &BoxCollider::size)
      .Field("center", &BoxCollider::center)
      .Field("isTrigger", &BoxCollider::isTrigger);
  types.Register<SphereCollider>("SphereCollider")
      .Field("radius", &SphereCollider::radius)
      .Field("center", &SphereCollider::center)
      .Field("isTrigger", &SphereCollider::isTrigger);
}

}  // namespace tamo::engine
