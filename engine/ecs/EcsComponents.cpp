/*
 * Registers EntityLink under a literal name, so renaming the class would not change content's
 * spelling.
 */
#include "engine/ecs/EcsComponents.h"

#include "engine/content/ComponentTypes.h"
#include "engine/ecs/EntityLink.h"

namespace tamo::engine {

void RegisterEcsComponents(ComponentTypes& types) { types.Register<EntityLink>("EntityLink"); }

}  // namespace tamo::engine
