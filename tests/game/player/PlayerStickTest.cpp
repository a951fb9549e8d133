// The touch stick's axes and modes, as the player character reads them.
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/ui/Image.h"
#include "game/gui/GuiPort.h"
#include "game/player/StickControllerBase.h"
#include "game/settings/SettingsManager.h"

namespace tamo {
namespace {

using engine::Vector2;

// Drives touch sticks by calling their pointer handlers directly, then checks the axes, knob
// position and mode flags that result. A press fixes the starting point, drags are measured from
// it, and release puts the stick back at rest. Each test gets a fresh runtime from the fixture, so
// the lookup of the active stick starts out empty. Gains stay at their defaults unless loaded
// settings exist when a stick is enabled.
class PlayerStickTest : public ::testing::Test {
 protected:
  PlayerStickTest() : scope(runtime) {}
  // Adding the component also enables it, so the stick made last becomes the runtime's active one.
  template <class T = StickControllerBase>
  T* Make(const std::string& name = "Stick") {
    return runtime.CreateObject(name)->AddComponent<T>();
  }
  // Declared before the scope that refers to it, so it is built first and destroyed last.
  engine::Runtime runtime;
  engine::Runtime::Scope scope;
};

struct DragCase {
  const char* name;
  bool invert;
  Vector2 finger;  // local point, the touch began at the origin
  float horizontal;
  float vertical;
};

class PlayerStickDragTest : public PlayerStickTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(PlayerStickDragTest, TheGainsSetHowLittleDragGivesAFullDirection) {
  const DragCase& c = GetParam();
  StickControllerBase* stick = Make();
  stick->invert = c.invert;
  stick->OnPointerDown({0, 0});
  // The first argument is the finger's point and the second its movement since the last event;
  // they are equal here because the touch began at the origin.
  stick->OnDrag(c.finger, c.finger);
  EXPECT_NEAR(stick->Horizontal(), c.horizontal, 1e-5);
  EXPECT_NEAR(stick->Vertical(), c.vertical, 1e-5);
  // The vertical axis is not kept in y, so this stays 0 even for the upward drag.
  EXPECT_FLOAT_EQ(stick->InputVector().y, 0);
  EXPECT_FLOAT_EQ(stick->distanceMultiplier, 1);
  // The distance is raw finger travel without gain or cap: (1, 1) gives about 1.414 while the axes
  // are held to length 1.
  EXPECT_FLOAT_EQ(stick->_dragDistance, c.finger.Magnitude());
}

// With the default gain of 3, a drag of 0.25 gives 0.75, and 0.1 upward gives 0.3 before
// inversion. One unit would give 3 and is cut to 1; (1, 1) becomes (3, 3) and is scaled back to
// length 1, about 0.7071 on each axis.
INSTANTIATE_TEST_SUITE_P(
    Drags, PlayerStickDragTest,
    ::testing::Values(DragCase{"QuarterRight", false, {0.25f, 0}, 0.75f, 0},
                      DragCase{"QuarterRightInverted", true, {0.25f, 0}, -0.75f, 0},
                      DragCase{"OneUnitRight", false, {1, 0}, 1, 0},
                      DragCase{"DiagonalIsCappedAtUnitLength", false, {1, 1}, 0.70710677f, 0.70710677f},
                      DragCase{"SmallUpInverted", true, {0, 0.1f}, 0, -0.3f}),
    [](const ::testing::TestParamInfo<DragCase>& param) { return std::string(param.param.name); });

TEST_F(PlayerStickTest, TheKnobStaysWithinTheBackgroundsRim) {
  StickControllerBase* stick = Make();
  stick->invert = false;
  stick->backgroundWidth = 200;  // travel 80
  stick->OnPointerDown({10, 10});
  // The offset from the touch's start is (300, 400), of length 500, so it is scaled by 80 / 500 to
  // (48, 64).
  stick->OnDrag({310, 410}, {300, 400});
  EXPECT_NEAR(stick->knobPosition.x, 48, 1e-4);
  EXPECT_NEAR(stick->knobPosition.y, 64, 1e-4);
  // Still measured from the first touch: (40, 50) minus (10, 10) is (30, 40), whose length of 50
  // is under the travel of 80.
  stick->OnDrag({40, 50}, {-270, -360});  // inside the rim: the knob follows the finger
  EXPECT_NEAR(stick->knobPosition.x, 30, 1e-4);
  EXPECT_NEAR(stick->knobPosition.y, 40, 1e-4);
}

TEST_F(PlayerStickTest, ATouchWithoutMovementHoldsBothAxesAtZero) {
  SingleStick* single = Make<SingleStick>("Single");
  single->OnPointerDown({3, 4});
  EXPECT_TRUE(single->IsDown);
  EXPECT_EQ(single->Horizontal(), 0);
  EXPECT_EQ(single->Vertical(), 0);
  EXPECT_TRUE(single->isMoving());
  EXPECT_TRUE(single->isAutoShooting());  // runs (in place) and fires
  EXPECT_FALSE(single->isPaused());

  SingleAimMoveStickController* aimMove = Make<SingleAimMoveStickController>("AimMove");
  // Moves the clock off zero, so a recorded press time can be told from an unset field.
  runtime.Step(0.5);
  aimMove->OnPointerDown({3, 4});
  EXPECT_FLOAT_EQ(aimMove->_touchDownTime, 0.5f);
  EXPECT_TRUE(aimMove->isMoving());
  EXPECT_FALSE(aimMove->isAutoShooting());  // neither moves nor fires
  EXPECT_FALSE(aimMove->isPaused());
}

TEST_F(PlayerStickTest, ReleaseRestsTheStickAndSwitchesTheModes) {
  engine::SceneObject* images = runtime.CreateObject("Images");
  SingleAimMoveStickController* stick = Make<SingleAimMoveStickController>();
  std::vector<std::string> hud;
  GuiPort& ui = GuiPort::Of(runtime);
  ui.hud.owner = images;
  // The hooks log in call order, so the final comparison also proves that neither ran twice.
  ui.hud.hideContent = [&hud] { hud.push_back("hide"); };
  ui.hud.showContent = [&hud] { hud.push_back("show"); };
  stick->ImgBg = images->AddComponent<engine::Image>();
  stick->ImgJoystick = images->AddComponent<engine::Image>();
  stick->OnPointerDown({0, 0});
  stick->OnDrag({-1, 0}, {-1, 0});
  EXPECT_TRUE(stick->ImgBg->enabled);
  stick->OnPointerUp();
  EXPECT_FALSE(stick->IsDown);
  EXPECT_EQ(stick->Horizontal(), 0);
  EXPECT_EQ(stick->Vertical(), 0);
  EXPECT_EQ(stick->knobPosition.x, 0);
  // The knob rests at (0, 7), not at the zero offset of an unmoved finger.
  EXPECT_EQ(stick->knobPosition.y, 7);
  EXPECT_EQ(stick->_dragDistance, 0);
  EXPECT_FALSE(stick->ImgBg->enabled);
  EXPECT_FALSE(stick->ImgJoystick->enabled);
  EXPECT_FALSE(stick->isMoving());
  EXPECT_TRUE(stick->isAutoShooting());
  EXPECT_EQ(hud, (std::vector<std::string>{"hide", "show"}));
}

TEST_F(PlayerStickTest, TheLastEnabledControllerIsActiveWithTheStoredGains) {
  EXPECT_EQ(StickControllerBase::Instance(runtime), nullptr);
  StickControllerBase* first = Make();
  EXPECT_EQ(StickControllerBase::Instance(runtime), first);

  // Created after the first stick, which therefore keeps its gain of 3 until it is enabled again.
  SettingsManager* settings = runtime.CreateObject("Settings")->AddComponent<SettingsManager>();
  settings->Input_HorizontalSensitivity = 5;
  settings->Input_VerticalSensitivity = 2;
  settings->IsLoaded = true;
  SingleStick* second = Make<SingleStick>("Second");
  EXPECT_EQ(StickControllerBase::Instance(runtime), second);
  EXPECT_FLOAT_EQ(second->horizontalSens, 5);
  EXPECT_FLOAT_EQ(second->verticalSens, 2);
  EXPECT_FLOAT_EQ(first->horizontalSens, 3);  // read when enabled only

  first->SetEnabled(false);
  first->SetEnabled(true);
  EXPECT_EQ(StickControllerBase::Instance(runtime), first);
  EXPECT_FLOAT_EQ(first->horizontalSens, 5);
  // The second stick is still enabled but does not take over: once the active stick is gone, the
  // lookup gives null.
  runtime.Destroy(&first->Owner());
  runtime.Step(0.1);
  EXPECT_EQ(StickControllerBase::Instance(runtime), nullptr);
}

}  // namespace
}  // namespace tamo
