#include "game/enemies/EnemyBase.h"

#include "engine/content/ComponentTypes.h"

namespace tamo {

void RegisterEnemyComponents(engine::ComponentTypes&) {}

}  // namespace tamo
