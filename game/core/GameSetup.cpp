#include "game/core/GameSetup.h"

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/NavigationComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/core/Debug.h"
#include "game/core/SceneLoader.h"
#include "game/settings/SettingsManager.h"

namespace tamo {

void InstallGame(engine::Runtime& runtime) {
  engine::Runtime::Scope scope(runtime);
  // The logger comes first: from here on the first escaped exception ends the run.
  Debug::Initialize();
  // The engine's authorable components, then the game's.
  engine::RegisterPhysicsComponents(runtime.Content().Types());
  engine::RegisterNavigationComponents(runtime.Content().Types());
  InstallSettings(runtime);
  InstallSceneLoading(runtime);
}

}  // namespace tamo
