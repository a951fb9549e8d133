#include "game/core/GameSetup.h"

#include "engine/core/Runtime.h"

namespace tamo {

void InstallGame(engine::Runtime&) {}

}  // namespace tamo
