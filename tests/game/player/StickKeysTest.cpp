// WASD, the arrow keys and a gamepad's left stick steer the touch stick's state and axes.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/platform/InputState.h"
#include "game/gui/GuiPort.h"
#include "game/player/StickControllerBase.h"

namespace tamo {
namespace {

using engine::GamepadButton;
using engine::Key;
using engine::Vector2;

struct DeviceCase {
  const char* name;
  std::vector<Key> keys;
  bool gamepad;
  Vector2 leftStick;
  bool down;
  float horizontal, vertical;
};
void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

class StickKeysTest : public ::testing::TestWithParam<DeviceCase> {
 protected:
  StickKeysTest() : scope(runtime) {}
  template <class T>
  T* Make() {
    return runtime.CreateObject("Stick")->AddComponent<T>();
  }
  void Hold(const DeviceCase& c) {
    engine::InputState& input = engine::Input(runtime);
    for (Key key : c.keys) input.SetKey(key, true);
    input.SetGamepadConnected(c.gamepad);
    input.SetGamepadLeftStick(c.leftStick);
  }
  engine::Runtime runtime;
  engine::Runtime::Scope scope;
};

// Gains of 3, dead zone 0.2. Keys point where the character goes, whatever `invert` says.
TEST_P(StickKeysTest, GiveTheTouchSticksStateAndAxes) {
  const DeviceCase& c = GetParam();
  SingleStick* single = Make<SingleStick>();
  single->invert = true;
  Hold(c);
  runtime.Step(1.0 / 60);
  EXPECT_EQ(single->IsDown, c.down);
  EXPECT_EQ(single->isMoving(), c.down);
  EXPECT_EQ(single->isAutoShooting(), c.down);
  EXPECT_FALSE(single->isAiming());
  EXPECT_NEAR(single->Horizontal(), c.horizontal, 1e-5);
  EXPECT_NEAR(single->Vertical(), c.vertical, 1e-5);
  EXPECT_FLOAT_EQ(single->distanceMultiplier, 1);

  // The other kind reads the same input the other way round: hold to move, release to shoot.
  SingleAimMoveStickController* aimMove = Make<SingleAimMoveStickController>();
  runtime.Step(1.0 / 60);
  EXPECT_EQ(aimMove->isMoving(), c.down);
  EXPECT_EQ(aimMove->isAutoShooting(), !c.down);
  EXPECT_NEAR(aimMove->Horizontal(), c.horizontal, 1e-5);
  EXPECT_NEAR(aimMove->Vertical(), c.vertical, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, StickKeysTest,
    ::testing::Values(DeviceCase{"NothingHeld", {}, false, {}, false, 0, 0},
                      DeviceCase{"W", {Key::W}, false, {}, true, 0, 1},
                      DeviceCase{"D", {Key::D}, false, {}, true, 1, 0},
                      DeviceCase{"DownArrow", {Key::Down}, false, {}, true, 0, -1},
                      DeviceCase{
                          "WAIsAUnitDiagonal", {Key::W, Key::A}, false, {}, true, -0.70710677f, 0.70710677f},
                      DeviceCase{"OppositeKeysHoldNothing", {Key::Left, Key::Right}, false, {}, false, 0, 0},
                      DeviceCase{"GamepadFullRight", {}, true, {1, 0}, true, 1, 0},
                      // 0.25 past a 0.2 dead zone leans 0.0625 of the way: times 3 is 0.1875.
                      DeviceCase{"GamepadLightPushIsAShortDrag", {}, true, {0, 0.25f}, true, 0, 0.1875f},
                      DeviceCase{"GamepadDriftIsNothing", {}, true, {0.1f, 0.1f}, false, 0, 0},
                      DeviceCase{"KeysWinOverTheGamepad", {Key::A}, true, {1, 0}, true, -1, 0}),
    [](const ::testing::TestParamInfo<DeviceCase>& param) { return std::string(param.param.name); });

class StickKeysHandOver : public StickKeysTest {};

TEST_F(StickKeysHandOver, LettingGoRestsTheStickWithoutTouchingTheHud) {
  std::vector<std::string> hud;
  engine::SceneObject* owner = runtime.CreateObject("Hud");
  GuiPort::Of(runtime).hud.owner = owner;
  GuiPort::Of(runtime).hud.hideContent = [&hud] { hud.push_back("hide"); };
  GuiPort::Of(runtime).hud.showContent = [&hud] { hud.push_back("show"); };
  SingleStick* stick = Make<SingleStick>();
  engine::InputState& input = engine::Input(runtime);
  input.SetKey(Key::D, true);
  runtime.Step(1.0 / 60);
  EXPECT_TRUE(stick->SteeredByKeys());
  input.SetKey(Key::D, false);
  runtime.Step(1.0 / 60);
  EXPECT_FALSE(stick->IsDown);
  EXPECT_FALSE(stick->SteeredByKeys());
  EXPECT_EQ(stick->Horizontal(), 0);
  EXPECT_EQ(stick->InputVector().y, 7);  // the rest value, as after a lifted finger
  EXPECT_TRUE(hud.empty());              // nothing covers the screen, so the HUD stays
}

TEST_F(StickKeysHandOver, AFingerTakesOverFromTheKeysUntilItLifts) {
  SingleStick* stick = Make<SingleStick>();
  engine::InputState& input = engine::Input(runtime);
  input.SetKey(Key::D, true);
  runtime.Step(1.0 / 60);
  ASSERT_FLOAT_EQ(stick->Horizontal(), 1);

  engine::PointerEvent press;
  press.pointerId = 0;
  stick->OnPointerDown(press);  // no touch area: down at rest
  EXPECT_TRUE(stick->HasFinger());
  EXPECT_FALSE(stick->SteeredByKeys());
  runtime.Step(1.0 / 60);
  EXPECT_TRUE(stick->IsDown);
  EXPECT_EQ(stick->Horizontal(), 0);  // the held key has no say under a finger

  engine::PointerEvent lift = press;
  stick->OnPointerUp(lift);
  EXPECT_FALSE(stick->IsDown);
  runtime.Step(1.0 / 60);
  EXPECT_TRUE(stick->IsDown);  // the key is still held: it steers again
  EXPECT_FLOAT_EQ(stick->Horizontal(), 1);
}

TEST_F(StickKeysHandOver, ADisabledStickNoLongerReadsTheKeys) {
  SingleStick* stick = Make<SingleStick>();
  stick->SetEnabled(false);
  engine::Input(runtime).SetKey(Key::W, true);
  engine::Input(runtime).SetGamepadButton(GamepadButton::South, true);
  runtime.Step(1.0 / 60);
  EXPECT_FALSE(stick->IsDown);
  stick->SetEnabled(true);
  runtime.Step(1.0 / 60);
  EXPECT_TRUE(stick->IsDown);
  runtime.Destroy(&stick->Owner());
  runtime.Step(1.0 / 60);  // its frame hook went with it
  runtime.Step(1.0 / 60);
}

}  // namespace
}  // namespace tamo
