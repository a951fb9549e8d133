#pragma once

namespace tamo::engine {

class ComponentTypes;

// Registers NavMeshData, NavMeshAgent and PathAgent with their authored fields, so that
// scenes and templates can carry them.
void RegisterNavigationComponents(ComponentTypes& types);

}  // namespace tamo::engine
