#pragma once

namespace tamo::engine {

class ComponentTypes;

// Lets content name "Rigidbody", "BoxCollider" and "SphereCollider" with their authored
// fields. Call it on a runtime's Content().Types() before loading content.
void RegisterPhysicsComponents(ComponentTypes& types);

}  // namespace tamo::engine
