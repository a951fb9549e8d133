#include "game/core/GameSetup.h"

#include "engine/animation/ParticleSystem.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/ecs/EcsComponents.h"
#include "engine/navigation/NavigationComponents.h"
#include "engine/navigation/NavigationScene.h"
#include "engine/net/NetComponents.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/audio/AudioComponents.h"
#include "game/core/CollisionLayers.h"
#include "game/core/Debug.h"
#include "game/core/PoolManager.h"
#include "game/core/SceneLoader.h"
#include "game/enemies/EnemyBase.h"
#include "game/gui/GuiManager.h"
#include "game/match/MatchManager.h"
#include "game/match/RoomManager.h"
#include "game/match/TamoNetworkManager.h"
#include "game/match/TamoNetworkStartPosition.h"
#include "game/player/CameraController.h"
#include "game/player/PlayerController.h"
#include "game/player/SkillManager.h"
#include "game/player/StickControllerBase.h"
#include "game/player/VirtualSticks.h"
#include "game/projectiles/Bullet.h"
#include "game/projectiles/BulletHits.h"
#include "game/projectiles/EffectComponents.h"
#include "game/settings/SettingsManager.h"

namespace tamo {

namespace {
// 8 players, a room's enemies and a full swarm, with room to spare.
constexpr int kMaxRoomAgents = 1280;
}  // namespace

void InstallGame(engine::Runtime& runtime) {
  engine::Runtime::Scope scope(runtime);
  // The logger comes first: from here on the first escaped exception ends the run.
  Debug::Initialize();
  // The engine's authorable components, then the game's.
  engine::ComponentTypes& types = runtime.Content().Types();
  engine::RegisterPhysicsComponents(types);
  engine::RegisterNavigationComponents(types);
  engine::RegisterNetComponents(types);
  engine::RegisterEcsComponents(types);
  engine::RegisterParticleComponents(types);
  InstallSettings(runtime);
  InstallSceneLoading(runtime);
  RegisterMatchComponents(types);
  RegisterRoomManagerComponents(types);
  RegisterTamoNetworkManagerComponents(types);
  Networking::RegisterTamoNetworkStartPositionComponents(types);
  RegisterPlayerComponents(types);
  RegisterSkillComponents(types);
  RegisterStickControllerComponents(types);
  RegisterVirtualStickComponents(types);
  RegisterCameraComponents(types);
  RegisterProjectileComponents(types);
  RegisterEnemyComponents(types);
  RegisterAudioComponents(types);
  RegisterPoolComponents(types);
  RegisterEffectComponents(types);
  UGUI::RegisterGuiComponents(types);
  CollisionLayers::Install(runtime);
  InstallBulletHits(runtime);
  // A room's crowd walks its players, its enemies and up to a thousand swarm enemies at once.
  engine::CrowdDef crowd = engine::NavigationScene::Of(runtime).GetCrowdDef();
  crowd.maxAgents = kMaxRoomAgents;
  engine::NavigationScene::Of(runtime).SetCrowdDef(crowd);
}

}  // namespace tamo
