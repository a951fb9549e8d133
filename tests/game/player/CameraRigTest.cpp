// The camera rig: its offsets from the settings record, live changes, and whom it follows.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/content/ContentLoader.h"
#include "engine/core/LogSink.h"
#include "engine/core/Runtime.h"
#include "engine/scene/Transform.h"
#include "game/gui/GuiPort.h"
#include "game/player/CameraController.h"
#include "game/player/CameraFollower.h"
#include "game/player/CameraLens.h"
#include "tests/engine/prefs/TempFolder.h"
#include "tests/game/player/CameraTestSupport.h"

namespace tamo {
namespace {

using cameratest::CodeRig;
using engine::Vector2;
using engine::Vector3;

// Compares axis by axis with a small tolerance, because positions that pass through rotations pick
// up rounding. A failure is reported at these lines, not at the caller's.
void ExpectNear(Vector3 got, Vector3 want, float tolerance = 1e-3f) {
  EXPECT_NEAR(got.x, want.x, tolerance);
  EXPECT_NEAR(got.y, want.y, tolerance);
  EXPECT_NEAR(got.z, want.z, tolerance);
}

// Runs on the shipped content folder, so a change to the rig template or its settings record can
// fail a test here.
class CameraRigTest : public ::testing::Test {
 protected:
  // Static, so it can be called in the constructor's initializer list before the runtime exists.
  static engine::RuntimeConfig Config() {
    engine::RuntimeConfig config;
    config.contentRoot = std::string(TAMO_SOURCE_DIR) + "/content";
    return config;
  }
  CameraRigTest() : runtime(Config()), scope(runtime), log(runtime.Log()) {
    // The content loader must know the camera component types before a template that uses them is
    // instantiated. Rigs built in code add their components directly.
    RegisterCameraComponents(runtime.Content().Types());
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) runtime.Step(1.0 / 60);
  }
  engine::Runtime runtime;
  engine::Runtime::Scope scope;
  engine::LogCapture log;
};

TEST_F(CameraRigTest, TheShippedRigLooksDownAtThePlayerFromBehind) {
  engine::SceneObject* root = runtime.Content().Instantiate("templates/CameraRig");
  ASSERT_NE(root, nullptr) << runtime.Content().LastError();
  Step();
  CameraControllerBase* rig = CameraControllerBase::Instance(runtime);
  ASSERT_NE(rig, nullptr);
  // From content/records/camera.json.
  EXPECT_EQ(rig->defaultCameraSettings, (CameraSettings{{0, -2}, 55, 0, 16}));
  EXPECT_EQ(rig->cameraSettings, rig->defaultCameraSettings);
  ASSERT_TRUE(rig->MyCamera);
  EXPECT_EQ(rig->MyCamera->Owner().Name(), "MainCamera");
  EXPECT_TRUE(GuiPort::Of(runtime).HasCamera());

  const engine::Transform& camera = rig->MyCamera->Owner().GetTransform();
  const Vector3 offsetPoint{0, 0, -2};  // the follower stands at the origin
  // The height comes from the tilt alone: 16 * sin(55°) is about 13.1. The same arm reaches 16 *
  // cos(55°), about 9.2, backwards, so the camera stands near z = -11.2, behind the offset point
  // at -2.
  EXPECT_NEAR(camera.Position().y, 16 * std::sin(55 * M_PI / 180), 1e-3);
  EXPECT_LT(camera.Position().z, offsetPoint.z);
  EXPECT_LT(camera.Forward().y, 0);  // looking down
  EXPECT_GT(camera.Forward().z, 0);  // and ahead
  // The zoom distance along the view lands exactly on the offset point.
  ExpectNear(camera.Position() + camera.Forward() * 16, offsetPoint);
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
}

TEST_F(CameraRigTest, TheSettingsPanelsValuesApplyLiveAndResetRestoresTheDefaults) {
  const CameraSettings defaults{{1, -3}, 60, 0, 10};
  CodeRig code(runtime, defaults);
  Step();
  CameraController& rig = *code.rig;
  // The offset's second value lands on z, not y, and the zoom distance becomes a negative local z,
  // which pulls the camera back along its own view.
  ExpectNear(rig.offsetTransform->GetTransform().LocalPosition(), {1, 0, -3});
  ExpectNear(rig.zoomTransform->GetTransform().LocalPosition(), {0, 0, -10});

  // What the settings panel's sliders do: write one value, apply.
  rig.cameraSettings.CameraOffset = {-2, 4};
  rig.cameraSettings.zoomDistance = 20;
  rig.cameraSettings.horizontalAngle = 90;
  rig.cameraSettings.verticalAngle = 0;
  rig.Owner().GetTransform().SetLocalPosition({5, 5, 5});  // the root always settles back
  rig.ApplySettings();
  ExpectNear(rig.offsetTransform->GetTransform().LocalPosition(), {-2, 0, 4});
  ExpectNear(rig.zoomTransform->GetTransform().LocalPosition(), {0, 0, -20});
  ExpectNear(rig.Owner().GetTransform().LocalPosition(), {0, 0, 0});
  const engine::Transform& camera = code.camera->GetTransform();
  ExpectNear(camera.Forward(), {1, 0, 0});  // turned a quarter about the up axis, level
  // Facing +x, the camera sits 20 behind the offset point: (-2, 0, 4) minus (20, 0, 0) gives (-22,
  // 0, 4).
  ExpectNear(camera.Position(), Vector3{-2, 0, 4} - Vector3{20, 0, 0});

  rig.Reset();
  EXPECT_EQ(rig.cameraSettings, defaults);
  // Reset is checked for the settings values; the transforms are looked at only after they are
  // applied again.
  rig.ApplySettings();
  ExpectNear(rig.zoomTransform->GetTransform().LocalPosition(), {0, 0, -10});
}

TEST_F(CameraRigTest, ANewerRigReplacesTheOlderOne) {
  CodeRig first(runtime);
  // Taken while the first rig is still alive. Its raw pointers must not be followed once it is
  // destroyed, but this reference can still be asked whether it lives.
  const engine::ObjectRef firstRig(&first.rig->Owner());
  CodeRig second(runtime);
  // The newer rig becomes the instance as soon as it is built, whereas the older one is only
  // expected to be gone after the next step.
  EXPECT_EQ(CameraControllerBase::Instance(runtime), second.rig);
  Step();
  EXPECT_FALSE(firstRig.IsAlive());
  EXPECT_EQ(CameraControllerBase::Instance(runtime), second.rig);
}

TEST_F(CameraRigTest, FollowingNeedsATargetAndARig) {
  engine::SceneObject* player = runtime.CreateObject("Player");
  CameraController::Follow(runtime, &player->GetTransform());  // no rig yet: nothing happens
  GuiPort::Of(runtime).CameraFollow(player->GetTransform());
  CodeRig code(runtime);
  CameraController::Follow(runtime, nullptr);
  // The two calls made before the rig existed are not picked up when it is built, and the null
  // target sets nothing either.
  EXPECT_FALSE(code.follower->targetTransform);

  // The player's start-up goes through the interface port, which the rig filled.
  GuiPort::Of(runtime).CameraFollow(player->GetTransform());
  // Both links are set during the call itself, before any frame is stepped.
  EXPECT_EQ(code.follower->targetTransform.Get(), player);
  EXPECT_EQ(code.follower->targetName, "Player");
  EXPECT_EQ(code.spotlight->targetTransform.Get(), code.root);  // the spotlight keeps to the camera
  player->GetTransform().SetPosition({0, 0, 6});
  Step();
  ExpectNear(code.root->GetTransform().Position(), {0, 0, 6});
  // The spotlight's target is the rig's root, which moves in this same step, and one step is still
  // enough for both to arrive.
  ExpectNear(code.spotlight->Owner().GetTransform().Position(), {0, 0, 6});
}

TEST_F(CameraRigTest, APlainFollowerLetsGoOfAVanishedTargetAndIgnoresPositions) {
  engine::SceneObject* target = runtime.CreateObject("Target");
  target->GetTransform().SetPositionAndRotation({1, 2, 3}, engine::Quaternion::Euler(0, 45, 0));
  Follower* follower = runtime.CreateObject("Follower")->AddComponent<Follower>();
  // Only rotation is switched on, so the target's 45 degree turn is copied while its position (1,
  // 2, 3) is not.
  follower->allowRotate = true;
  follower->Follow(&target->GetTransform());
  Step();
  ExpectNear(follower->Owner().GetTransform().Position(), {0, 0, 0});  // rotation only
  EXPECT_NEAR(follower->Owner().GetTransform().EulerAngles().y, 45, 1e-3);

  follower->Follow(Vector3{9, 9, 9});
  EXPECT_EQ(follower->currentMovementStyle, Follower::movementStyle::POSITION);
  // With translation allowed, the switch can't be what holds the follower back: following a fixed
  // position moves nothing.
  follower->allowTranslate = true;
  Step();
  ExpectNear(follower->Owner().GetTransform().Position(), {0, 0, 0});  // a position is only stored

  follower->Follow(&target->GetTransform());
  runtime.Destroy(target);
  // The style falls back to NONE once the target is gone, unlike the area follower, which goes on
  // waiting.
  Step(2);
  EXPECT_EQ(follower->currentMovementStyle, Follower::movementStyle::NONE);
}

// Covers a negative distance, an unknown key, a value of the wrong type, text that isn't JSON and
// a file that doesn't exist.
TEST(CameraSettingsRecord, BadRecordsAreRefusedWithTheFileAndKeyAndChangeNothing) {
  // Declared before the runtime so that the folder outlives the runtime reading from it.
  engine::testing::TempFolder folder;
  std::filesystem::create_directories(folder.Path() / "records");
  engine::RuntimeConfig config;
  config.contentRoot = folder.Path();
  engine::Runtime runtime(config);
  struct Case {
    const char* json;
    // A bad key or value must be named in the error. When no key can be read at all, the file's
    // name has to appear instead.
    const char* piece;  // of the error
  };
  int file = 0;
  for (const Case& c : {Case{R"({"zoomDistance": -3})", "zoomDistance"}, Case{R"({"zoom": 3})", "zoom"},
                        Case{R"({"CameraOffset": "far"})", "CameraOffset"}, Case{"not json", "camera"},
                        Case{nullptr, "camera"}}) {
    SCOPED_TRACE(c.json ? c.json : "missing file");
    // Gives each case its own address, camera1 to camera5, so none reads a file written for
    // another. The last one is never written and stands for the missing file.
    const std::string address = "records/camera" + std::to_string(++file);
    if (c.json) engine::testing::WriteFile(folder.Path() / (address + ".json"), c.json);
    CameraSettings settings{{1, 2}, 3, 4, 5};
    std::string error;
    EXPECT_FALSE(CameraSettings::Load(runtime.Content(), address, settings, error));
    EXPECT_NE(error.find(c.piece), std::string::npos) << error;
    // Loading must not write into the caller's settings until the whole record has been accepted,
    // or a refused record would leave them half changed.
    EXPECT_EQ(settings, (CameraSettings{{1, 2}, 3, 4, 5}));
  }
  // Keys left out keep what the rig had.
  engine::testing::WriteFile(folder.Path() / "records/camera.json", R"({"zoomDistance": 8})");
  CameraSettings settings{{1, 2}, 3, 4, 5};
  std::string error;
  EXPECT_TRUE(CameraSettings::Load(runtime.Content(), "records/camera", settings, error)) << error;
  // Only the zoom distance changes, from 5 to 8; the offset and both angles keep the values passed
  // in.
  EXPECT_EQ(settings, (CameraSettings{{1, 2}, 3, 4, 8}));
}

}  // namespace
}  // namespace tamo
