// The camera shake: how far and how long it jitters, in real time, and the player's off switch.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/scene/Transform.h"
#include "game/core/GameEvent.h"
#include "game/gui/GuiPort.h"
#include "game/settings/SettingsManager.h"
#include "tests/game/player/CameraTestSupport.h"

namespace tamo {
namespace {

using engine::Vector3;

// Frames of an eighth of a second, so durations add up exactly.
constexpr double Frame = 0.125;
constexpr Vector3 Rest{0.5f, 0.25f, 0};

class CameraShakeTest : public ::testing::Test {
 protected:
  CameraShakeTest() : scope(runtime) {
    rig.camera->GetTransform().SetLocalPosition(Rest);
    runtime.Step(Frame);
  }
  float Offset() const { return Vector3::Distance(rig.camera->GetTransform().LocalPosition(), Rest); }
  // Steps `frames` frames and gives the largest offset seen after each.
  float StepAndWatch(int frames) {
    float largest = 0;
    for (int i = 0; i < frames; ++i) {
      runtime.Step(Frame);
      largest = std::max(largest, Offset());
    }
    return largest;
  }

  engine::Runtime runtime;
  engine::Runtime::Scope scope;
  cameratest::CodeRig rig{runtime};
};

TEST_F(CameraShakeTest, AShakeStaysWithinItsAmountForItsRealTimeThenRestsExactly) {
  runtime.Clock().SetTimeScale(0);  // the match is paused: the shake still runs its course
  CameraShake::Shake(runtime, 0.5f, 2);
  EXPECT_TRUE(rig.shake->IsShaking());
  EXPECT_GT(Offset(), 0);
  EXPECT_LE(Offset(), 2);
  EXPECT_LE(StepAndWatch(3), 2);
  EXPECT_TRUE(rig.shake->IsShaking());
  runtime.Step(Frame);  // 0.5 s of real time since the start
  EXPECT_FALSE(rig.shake->IsShaking());
  EXPECT_EQ(rig.camera->GetTransform().LocalPosition(), Rest);
}

TEST_F(CameraShakeTest, ASecondShakeRestartsFromRestWithItsOwnDurationAndAmount) {
  CameraShake::Shake(runtime, 0.5f, 2);
  runtime.Step(Frame);
  CameraShake::Shake(runtime, 1, 0.1f);
  EXPECT_LE(Offset(), 0.1f + 1e-6f);
  EXPECT_LE(StepAndWatch(7), 0.1f + 1e-6f);  // the big shake is gone, the small one runs on
  EXPECT_TRUE(rig.shake->IsShaking());
  runtime.Step(Frame);
  EXPECT_FALSE(rig.shake->IsShaking());
  EXPECT_EQ(rig.camera->GetTransform().LocalPosition(), Rest);  // no drift
}

TEST_F(CameraShakeTest, GameCodeShakesThroughTheInterfacePort) {
  GuiPort::Of(runtime).ShakeCamera(0.25f, 1.2f);  // an exploder's small shake
  EXPECT_TRUE(rig.shake->IsShaking());
  EXPECT_LE(StepAndWatch(1), 1.2f);
  runtime.Step(Frame);
  EXPECT_FALSE(rig.shake->IsShaking());
  EXPECT_EQ(rig.camera->GetTransform().LocalPosition(), Rest);
}

TEST_F(CameraShakeTest, AnOpeningBarrierShakesWithTheSettingsBigShake) {
  GameEvent::TriggerEvent(runtime, "RoomTransitionShake");
  runtime.Step(Frame);
  runtime.Step(Frame);
  EXPECT_FALSE(rig.shake->IsShaking());  // no settings, no strengths

  SettingsManager* settings = runtime.CreateObject("Settings")->AddComponent<SettingsManager>();
  settings->BigShakeDuration = 0.25f;
  settings->BigShakeAmount = 3;
  GameEvent::TriggerEvent(runtime, "RoomTransitionShake");
  runtime.Step(Frame);
  runtime.Step(Frame);  // the bus delivers late in the next frame
  EXPECT_TRUE(rig.shake->IsShaking());
  EXPECT_GT(Offset(), 0);
  EXPECT_LE(StepAndWatch(1), 3);
  EXPECT_TRUE(rig.shake->IsShaking());
  runtime.Step(Frame);  // a quarter second on
  EXPECT_FALSE(rig.shake->IsShaking());
  EXPECT_EQ(rig.camera->GetTransform().LocalPosition(), Rest);
}

TEST_F(CameraShakeTest, WithShakesTurnedOffNothingShakesAndTheChoiceIsStored) {
  EXPECT_TRUE(CameraShake::ShakesAllowed(runtime));  // allowed until the player says otherwise
  CameraShake::Shake(runtime, 1, 2);
  ASSERT_TRUE(rig.shake->IsShaking());
  CameraShake::AllowShakes(runtime, false);  // mid-shake: back to rest at once
  EXPECT_FALSE(rig.shake->IsShaking());
  EXPECT_EQ(rig.camera->GetTransform().LocalPosition(), Rest);
  EXPECT_EQ(runtime.Prefs().GetString("CameraShake"), "False");

  CameraShake::Shake(runtime, 1, 2);
  SettingsManager* settings = runtime.CreateObject("Settings")->AddComponent<SettingsManager>();
  (void)settings;
  GameEvent::TriggerEvent(runtime, "RoomTransitionShake");
  EXPECT_EQ(StepAndWatch(4), 0);

  CameraShake::AllowShakes(runtime, true);
  CameraShake::Shake(runtime, 1, 2);
  EXPECT_TRUE(rig.shake->IsShaking());
}

TEST(CameraShakeAlone, ShakingWithoutACameraDoesNothing) {
  engine::Runtime runtime;
  engine::Runtime::Scope scope(runtime);
  CameraShake::Shake(0.5f, 2);
  runtime.Step(Frame);
  EXPECT_EQ(CameraShake::instance(runtime), nullptr);
}

}  // namespace
}  // namespace tamo
