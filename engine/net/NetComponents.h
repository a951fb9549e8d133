#pragma once

namespace tamo::engine {

class ComponentTypes;

// Lets content name "NetworkIdentity", "NetworkTransform" and "NetworkAnimator" with their
// authored fields. Call it on a runtime's Content().Types() before loading content.
void RegisterNetComponents(ComponentTypes& types);

}  // namespace tamo::engine
