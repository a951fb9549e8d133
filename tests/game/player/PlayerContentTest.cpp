// The shipped player template and test room load and wire up as the game expects.
#include <gtest/gtest.h>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/navigation/NavigationComponents.h"
#include "engine/navigation/NavigationScene.h"
#include "engine/net/NetComponents.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/UiComponents.h"
#include "game/gui/hud/HUDManager.h"
#include "game/match/TamoNetworkStartPosition.h"
#include "game/player/PlayerController.h"
#include "game/player/StickControllerBase.h"

namespace tamo {
namespace {

// Loads the shipped content from the source tree and checks that it yields the components,
// references and walkable ground the player code relies on. The fixture points a runtime at the
// content directory and registers the component types in its constructor, before a test loads
// anything. One test instantiates the player template and inspects its wiring; the other loads the
// test room and questions its navigation mesh.
class PlayerContentTest : public ::testing::Test {
 protected:
  static engine::RuntimeConfig Config() {
    engine::RuntimeConfig config;
    config.contentRoot = std::string(TAMO_SOURCE_DIR) + "/content";
    return config;
  }
  PlayerContentTest() : runtime(Config()), log(runtime.Log()) {
    engine::ComponentTypes& types = runtime.Content().Types();
    engine::RegisterPhysicsComponents(types);
    engine::RegisterNavigationComponents(types);
    engine::RegisterNetComponents(types);
    Networking::RegisterTamoNetworkStartPositionComponents(types);
    RegisterPlayerComponents(types);
    RegisterStickControllerComponents(types);
    // The health bar and the reticle the player carries are interface pieces.
    engine::RegisterUiComponents(types);
    UGUI::RegisterHudComponents(types);
  }
  // Has to stay ahead of the log: members are built in declaration order, and the log's
  // initialiser reads runtime.Log().
  engine::Runtime runtime;
  engine::LogCapture log;
};

TEST_F(PlayerContentTest, PlayerTemplateWiresItsPartsTogether) {
  engine::Runtime::Scope scope(runtime);
  engine::SceneObject* player = runtime.Content().Instantiate("templates/Player");
  ASSERT_NE(player, nullptr) << runtime.Content().LastError();
  EXPECT_EQ(player->Tag(), "Player");
  PlayerController* controller = player->GetComponent<PlayerController>();
  ASSERT_NE(controller, nullptr);
  // Compares addresses, so a reference to an agent on some other object would fail even with equal
  // settings.
  EXPECT_EQ(controller->navMeshAgent.Get(), player->GetComponent<engine::NavMeshAgent>());
  ASSERT_TRUE(controller->HPBar);
  EXPECT_EQ(controller->HPBar->Owner().Name(), "HPBar");
  ASSERT_TRUE(controller->bulletOffsetTransform);
  EXPECT_EQ(controller->bulletOffsetTransform->Name(), "Muzzle");
  ASSERT_NE(controller->equippedWeapon, nullptr);
  EXPECT_EQ(controller->equippedWeapon->ID, "Pistol");
  EXPECT_EQ(controller->allWeapons.size(), 6u);
  EXPECT_EQ(controller->bulletTemplate.address, "templates/PlayerBullet");
  EXPECT_FLOAT_EQ(controller->speed, 4);
  EXPECT_FLOAT_EQ(controller->CollisionImmunityDuration, 0.1f);
  EXPECT_EQ(controller->PlayerState.Get(), PlayerController::State::IDLE);
  EXPECT_FLOAT_EQ(controller->_Health.Get(), 100);
  // The template must be found by its asset id as well as by its address, so changing the id in
  // the content breaks this check.
  EXPECT_NE(runtime.Content().FindTemplateByAssetId("7a3c5e1f9b2d4c6e8a0f1b3d5c7e9a21"), nullptr);
}

TEST_F(PlayerContentTest, TestRoomHasItsMeshStartsAndTriggerVolumes) {
  engine::Runtime::Scope scope(runtime);
  auto op = runtime.Scenes().LoadSceneAsync("TestRoom", engine::LoadSceneMode::Single);
  // At most 20 frames of 1/30 s, about 0.67 s: a load that never finishes fails the assertion
  // below with its error and does not hang the test.
  for (int i = 0; i < 20 && !op->IsDone(); ++i) runtime.Step(1.0 / 30);
  ASSERT_TRUE(op->IsDone() && !op->Failed()) << op->Error();
  const engine::Scene* scene = runtime.Scenes().GetSceneByName("TestRoom");
  ASSERT_NE(scene, nullptr);
  // The mesh is looked up by the id of the loaded scene, so a mesh kept under another scene would
  // not count.
  EXPECT_TRUE(engine::NavigationScene::Of(runtime).HasMesh(scene->id));
  EXPECT_EQ(runtime.FindObjectsOfType<Networking::TamoNetworkStartPosition>().size(), 2u);
  for (const char* tag : {"MatchEndTrigger", "SceneChangeTrigger"}) {
    SCOPED_TRACE(tag);
    engine::SceneObject* volume = runtime.FindWithTag(tag);
    ASSERT_NE(volume, nullptr);
    // Asks for the base type, so the volume may have whatever collider shape the room gives it.
    engine::Collider* collider = volume->GetComponent<engine::Collider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_TRUE(collider->isTrigger);
    // Both volumes sit on walkable ground, so a player can reach them.
    EXPECT_TRUE(engine::NavigationScene::Of(runtime).Locate(volume->GetTransform().Position()).has_value());
  }
  // The start positions are on the mesh and can reach both volumes.
  engine::Vector3 start{-3, 0, -7};
  for (const char* tag : {"MatchEndTrigger", "SceneChangeTrigger"}) {
    engine::NavPath path = engine::NavigationScene::Of(runtime).FindPath(
        start, runtime.FindWithTag(tag)->GetTransform().Position());
    // A Partial path would stop short of the volume, so only Complete proves that a player can
    // walk there.
    EXPECT_EQ(path.status, engine::NavPathStatus::Complete) << tag;
  }
}

}  // namespace
}  // namespace tamo
