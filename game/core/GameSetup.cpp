#include "game/core/GameSetup.h"

#include "engine/core/Runtime.h"
#include "game/core/Debug.h"
#include "game/settings/SettingsManager.h"

namespace tamo {

void InstallGame(engine::Runtime& runtime) {
  engine::Runtime::Scope scope(runtime);
  // The logger comes first: from here on the first escaped exception ends the run.
  Debug::Initialize();
  InstallSettings(runtime);
}

}  // namespace tamo
