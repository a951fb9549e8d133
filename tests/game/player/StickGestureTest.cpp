// The shipped touch stick, pressed and dragged through the UI's real pointer path.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponents.h"
#include "engine/ui/UiSystem.h"
#include "game/gui/GuiPort.h"
#include "game/player/StickControllerBase.h"

namespace tamo {
namespace {

using engine::Vector2;

// The controls canvas covers a 1920x1080 screen at scale 1, and the touch area's pivot is
// the screen's centre: a screen point (960 + x, 540 + y) is the local point (x, y).
constexpr Vector2 Centre{960, 540};

// One step of a gesture. Play turns it into a single pointer call followed by one frame. A Cancel
// step carries no meaningful position, because PointerCancel takes only the finger.
struct Touch {
  enum Kind { Down, Move, Up, Cancel } kind;
  int finger;
  Vector2 local;  // where, in the touch area's units
};

// Loads the shipped stick template into a fresh runtime for each test and stands in for the HUD,
// so a test only has to play touches and read the stick's state afterwards.
class StickGestures : public ::testing::Test {
 protected:
  // Static because the constructor calls it in its initializer list, to build the runtime before
  // any other member exists.
  static engine::RuntimeConfig Config() {
    engine::RuntimeConfig config;
    config.contentRoot = std::string(TAMO_SOURCE_DIR) + "/content";
    return config;
  }
  // The component types are registered before Instantiate, so the loader already knows them when
  // it builds the template. A failed load is only an EXPECT here, since gtest's fatal assertions
  // cannot be used in a constructor; stick then stays null, and each test asserts on it before
  // playing anything.
  StickGestures() : runtime(Config()), scope(runtime) {
    engine::RegisterUiComponents(runtime.Content().Types());
    RegisterStickControllerComponents(runtime.Content().Types());
    engine::Ui(runtime).SetScreen({1920, 1080});
    engine::SceneObject* controls = runtime.Content().Instantiate("templates/TouchStick");
    EXPECT_NE(controls, nullptr) << runtime.Content().LastError();
    if (controls) stick = controls->GetComponentInChildren<StickControllerBase>();
    GuiPort& port = GuiPort::Of(runtime);
    port.hud.owner = controls;
    // The callbacks only write down their names, so the order and the number of HUD calls can be
    // compared as one list.
    port.hud.hideContent = [this] { hud.push_back("hide"); };
    port.hud.showContent = [this] { hud.push_back("show"); };
    // One frame passes before the first touch, so the gestures play on a scene that has already
    // been stepped.
    runtime.Step(1.0 / 60);
  }
  // Plays the touches in order with a frame after each, so no two pointer events share a frame.
  // What the test reads afterwards is the state one frame after the last touch.
  void Play(const std::vector<Touch>& touches) {
    engine::UiSystem& ui = engine::Ui(runtime);
    for (const Touch& t : touches) {
      // From the touch area's units to screen pixels: a local {40, 60} becomes the screen point
      // (1000, 600).
      const Vector2 at = Centre + t.local;
      switch (t.kind) {
        case Touch::Down:
          ui.PointerDown(t.finger, at);
          break;
        case Touch::Move:
          ui.PointerMove(t.finger, at);
          break;
        case Touch::Up:
          ui.PointerUp(t.finger, at);
          break;
        case Touch::Cancel:
          ui.PointerCancel(t.finger);
          break;
      }
      runtime.Step(1.0 / 60);
    }
  }
  // The image must be set and its object must have a RectTransform, because the result is
  // dereferenced without a check.
  engine::RectTransform& Rect(const engine::Ref<engine::Image>& image) {
    return *image->Owner().GetComponent<engine::RectTransform>();
  }

  // Declared before scope, which is built from it. Members are destroyed in reverse order, so the
  // scope ends while the runtime still exists.
  engine::Runtime runtime;
  engine::Runtime::Scope scope;
  StickControllerBase* stick = nullptr;
  std::vector<std::string> hud;
};

// A gesture and the state expected one frame after its last touch. Positions are in the touch
// area's units, relative to its centre.
struct GestureCase {
  const char* name;
  std::vector<Touch> touches;
  bool down;
  // The axes reach full tilt well inside the rim: DragWithinTheRim moves 50 units and expects -1,
  // and DragBackDown ends only 30 from the press and expects 1. They never exceed unit length: a
  // drag of {300, 400} is 500 long and gives -0.6 and -0.8.
  float horizontal, vertical;
  // The drag measured from the press point, negated and cut to 100 units: {300, 400} becomes {-60,
  // -80}. After a lift or a cancel the knob rests at {0, 7}, while both axes still read 0.
  Vector2 knob;
  bool shown;    // background and knob
  Vector2 bgAt;  // shown: the background's centre (local); hidden: its anchored position
  // The calls in order, one "hide" for each press that takes the stick and one "show" for each
  // release. A second finger adds nothing while the first one holds the stick.
  std::vector<std::string> hud;
};
// gtest finds this by argument lookup and prints the case's name in failure messages instead of
// the struct's raw bytes.
void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

// Adds the parameter to the plain fixture, so the table and the single TEST_F below share one
// setup.
class StickGestureTable : public StickGestures, public ::testing::WithParamInterface<GestureCase> {};

TEST_P(StickGestureTable, EndsInTheExpectedState) {
  const GestureCase& c = GetParam();
  ASSERT_NE(stick, nullptr);
  Play(c.touches);
  EXPECT_EQ(stick->IsDown, c.down);
  EXPECT_NEAR(stick->Horizontal(), c.horizontal, 1e-5);
  EXPECT_NEAR(stick->Vertical(), c.vertical, 1e-5);
  EXPECT_NEAR(stick->knobPosition.x, c.knob.x, 1e-4);
  EXPECT_NEAR(stick->knobPosition.y, c.knob.y, 1e-4);
  // Compared exactly, unlike the lines above: the image has to hold the very value of
  // knobPosition, whatever rounding went into it.
  EXPECT_EQ(Rect(stick->ImgJoystick).anchoredPosition.x, stick->knobPosition.x);
  EXPECT_EQ(Rect(stick->ImgJoystick).anchoredPosition.y, stick->knobPosition.y);
  EXPECT_EQ(stick->ImgBg->enabled, c.shown);
  EXPECT_EQ(stick->ImgJoystick->enabled, c.shown);
  // A shown background is checked by its centre on the screen, which holds whatever its anchors
  // are. A hidden one is checked by its anchored position, which must be back at the rest value
  // {0, 7}.
  if (c.shown) {  // the background sits under the finger that pressed
    const engine::Rect bg = Rect(stick->ImgBg).ScreenRect();
    EXPECT_NEAR(bg.x + bg.width / 2, Centre.x + c.bgAt.x, 1e-3);
    EXPECT_NEAR(bg.y + bg.height / 2, Centre.y + c.bgAt.y, 1e-3);
  } else {
    EXPECT_EQ(Rect(stick->ImgBg).anchoredPosition.x, c.bgAt.x);
    EXPECT_EQ(Rect(stick->ImgBg).anchoredPosition.y, c.bgAt.y);
  }
  // The whole list is compared, so a repeated "hide" fails as surely as a missing "show".
  EXPECT_EQ(hud, c.hud);
  // The knob never leaves the background's rim (240 wide: 100 of travel).
  EXPECT_LE(stick->knobPosition.Magnitude(), 100 + 1e-3);
}

// The stick is inverted: the character goes the way opposite to the finger's drag. A drag
// starts after 10 pixels.
INSTANTIATE_TEST_SUITE_P(
    Gestures, StickGestureTable,
    ::testing::Values(
        GestureCase{"Tap", {{Touch::Down, 0, {40, 60}}}, true, 0, 0, {0, 0}, true, {40, 60}, {"hide"}},
        GestureCase{"TapAndLift",
                    {{Touch::Down, 0, {40, 60}}, {Touch::Up, 0, {40, 60}}},
                    false,
                    0,
                    0,
                    {0, 7},
                    false,
                    {0, 7},
                    {"hide", "show"}},
        GestureCase{"MovesInsideTheDragThreshold",
                    {{Touch::Down, 0, {0, 0}}, {Touch::Move, 0, {5, 0}}},
                    true,
                    0,
                    0,
                    {0, 0},
                    true,
                    {0, 0},
                    {"hide"}},
        GestureCase{"DragWithinTheRim",
                    {{Touch::Down, 0, {100, 0}}, {Touch::Move, 0, {150, 0}}},
                    true,
                    -1,
                    0,
                    {-50, 0},
                    true,
                    {100, 0},
                    {"hide"}},
        GestureCase{"DragPastTheRim",
                    {{Touch::Down, 0, {0, 0}}, {Touch::Move, 0, {300, 400}}},
                    true,
                    -0.6f,
                    -0.8f,
                    {-60, -80},
                    true,
                    {0, 0},
                    {"hide"}},
        GestureCase{"DragBackDown",
                    {{Touch::Down, 0, {0, 0}}, {Touch::Move, 0, {0, 50}}, {Touch::Move, 0, {0, -30}}},
                    true,
                    0,
                    1,
                    {0, 30},
                    true,
                    {0, 0},
                    {"hide"}},
        GestureCase{"ReleaseAfterDrag",
                    {{Touch::Down, 0, {0, 0}}, {Touch::Move, 0, {300, 0}}, {Touch::Up, 0, {300, 0}}},
                    false,
                    0,
                    0,
                    {0, 7},
                    false,
                    {0, 7},
                    {"hide", "show"}},
        GestureCase{"CancelReleasesLikeALift",
                    {{Touch::Down, 0, {0, 0}}, {Touch::Move, 0, {300, 0}}, {Touch::Cancel, 0, {}}},
                    false,
                    0,
                    0,
                    {0, 7},
                    false,
                    {0, 7},
                    {"hide", "show"}},
        GestureCase{"SecondFingerIsIgnored",
                    {{Touch::Down, 0, {0, 0}},
                     {Touch::Move, 0, {-50, 0}},
                     {Touch::Down, 1, {400, 300}},
                     {Touch::Move, 1, {600, 300}},
                     {Touch::Up, 1, {600, 300}}},
                    true,
                    1,
                    0,
                    {50, 0},
                    true,
                    {0, 0},
                    {"hide"}},
        GestureCase{"FirstFingerLiftsWhileTheSecondStays",
                    {{Touch::Down, 0, {0, 0}},
                     {Touch::Down, 1, {400, 300}},
                     {Touch::Up, 0, {0, 0}},
                     {Touch::Move, 1, {600, 300}}},
                    false,
                    0,
                    0,
                    {0, 7},
                    false,
                    {0, 7},
                    {"hide", "show"}},
        GestureCase{"AFreshFingerOwnsTheStickAfterTheFirstLifts",
                    {{Touch::Down, 0, {0, 0}},
                     {Touch::Up, 0, {0, 0}},
                     {Touch::Down, 1, {-200, 100}},
                     {Touch::Move, 1, {-200, 150}}},
                    true,
                    0,
                    -1,
                    {0, -50},
                    true,
                    {-200, 100},
                    {"hide", "show", "hide"}},
        GestureCase{"TheMouseSteersToo",
                    {{Touch::Down, engine::PointerEvent::Mouse, {0, 0}},
                     {Touch::Move, engine::PointerEvent::Mouse, {0, -40}}},
                    true,
                    0,
                    1,
                    {0, 40},
                    true,
                    {0, 0},
                    {"hide"}}),
    [](const ::testing::TestParamInfo<GestureCase>& param) { return std::string(param.param.name); });

// The other kind of stick moves while held and shoots once released. This plays one press, drag
// and lift and reads both answers before, during and after it.
TEST_F(StickGestures, HoldToMoveReleaseToShootThroughThePointerPath) {
  ASSERT_NE(stick, nullptr);
  // Swap the shipped stick for the other kind on the same touch area.
  engine::SceneObject& area = stick->Owner();
  auto* aimMove = area.AddComponent<SingleAimMoveStickController>();
  // The images are taken over while the old stick still exists, since stick must not be used once
  // Destroy has been followed by a step.
  aimMove->ImgRayCollider = stick->ImgRayCollider;
  aimMove->ImgBg = stick->ImgBg;
  aimMove->ImgJoystick = stick->ImgJoystick;
  runtime.Destroy(stick);
  // By the end of this frame the old stick has given up its place, and Instance has to return the
  // new one.
  runtime.Step(1.0 / 60);
  // The press is expected to be stamped with the time of the frame that follows it, one sixtieth
  // later than now. The drag's frame comes another sixtieth after that, far outside the 1e-6
  // tolerance, so a stamp renewed by the drag would fail.
  const double pressedAt = runtime.Clock().RealtimeSinceStartup() + 1.0 / 60;
  ASSERT_EQ(StickControllerBase::Instance(runtime), aimMove);
  EXPECT_TRUE(aimMove->isAutoShooting());

  // 20 pixels to the left is past the 10 pixel drag threshold, and the inverted stick turns it
  // into +1 on the horizontal axis.
  Play({{Touch::Down, 3, {0, 0}}, {Touch::Move, 3, {-20, 0}}});
  EXPECT_NEAR(aimMove->_touchDownTime, pressedAt, 1e-6);
  EXPECT_TRUE(aimMove->isMoving());
  EXPECT_FALSE(aimMove->isAutoShooting());
  EXPECT_FLOAT_EQ(aimMove->Horizontal(), 1);
  Play({{Touch::Up, 3, {-20, 0}}});
  EXPECT_FALSE(aimMove->isMoving());
  EXPECT_TRUE(aimMove->isAutoShooting());
}

}  // namespace
}  // namespace tamo
