#pragma once

namespace tamo::engine {

class ComponentTypes;

// Lets content name "EntityLink": an object that stands for an entity of its runtime's
// world (bullets, enemies). Call it on a runtime's Content().Types() before loading content.
void RegisterEcsComponents(ComponentTypes& types);

}  // namespace tamo::engine
