// The two fixed sticks, pressed and dragged through the UI's pointer path.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Runtime.h"
#include "engine/platform/InputState.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/player/VirtualSticks.h"

namespace tamo {
namespace {

using engine::Vector2;
using engine::Vector3;

// An 800x600 screen at scale 1; the stick background is 200x200 at its centre, so the
// screen point (400 + x, 300 + y) is the background's local point (x, y).
constexpr Vector2 Centre{400, 300};

class VirtualSticks : public ::testing::Test {
 protected:
  VirtualSticks() : scope(runtime) {
    engine::Ui(runtime).SetScreen({800, 600});
    canvas = runtime.CreateObject("Controls");
    canvas->AddComponent<engine::RectTransform>();
    canvas->AddComponent<engine::Canvas>()->scaleMode = engine::Canvas::ScaleMode::ConstantPixelSize;
  }

  // A background with a knob on it, and the stick of type T on the background.
  template <class T>
  T* MakeStick(const std::string& name) {
    engine::SceneObject* bg = runtime.CreateObject(name, canvas);
    auto* rect = bg->AddComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
    rect->sizeDelta = {200, 200};
    auto* image = bg->AddComponent<engine::Image>();
    engine::SceneObject* knob = runtime.CreateObject("Knob", bg);
    knob->AddComponent<engine::RectTransform>()->sizeDelta = {60, 60};
    auto* knobImage = knob->AddComponent<engine::Image>();
    knobImage->raycastTarget = false;
    T* stick = bg->AddComponent<T>();
    stick->ImgBg = image;
    stick->ImgJoystick = knobImage;
    return stick;
  }

  Vector2 Knob(const engine::Ref<engine::Image>& knob) {
    return knob->Owner().GetComponent<engine::RectTransform>()->anchoredPosition;
  }
  void Down(Vector2 local) { engine::Ui(runtime).PointerDown(0, Centre + local), runtime.Step(1.0 / 60); }
  void Move(Vector2 local) { engine::Ui(runtime).PointerMove(0, Centre + local), runtime.Step(1.0 / 60); }
  void Up(Vector2 local) { engine::Ui(runtime).PointerUp(0, Centre + local), runtime.Step(1.0 / 60); }

  engine::Runtime runtime;
  engine::Runtime::Scope scope;
  engine::SceneObject* canvas = nullptr;
};

TEST_F(VirtualSticks, TheJoystickReadsTheFingerOverTheBackgroundAndFallsBackToTheKeys) {
  VirtualJoystick* stick = MakeStick<VirtualJoystick>("Joystick");
  EXPECT_EQ(VirtualJoystick::Instance(runtime), stick);

  Down({50, 0});  // a quarter of the background's width right of its centre
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0.5f);
  EXPECT_FLOAT_EQ(stick->_inputVector.y, 0);
  EXPECT_FLOAT_EQ(Knob(stick->ImgJoystick).x, 0.5f * 200 * 0.4f);

  Move({0, 300});  // far past the rim: the value is a unit vector straight up
  EXPECT_NEAR(stick->Horizontal(), 0, 1e-5);
  EXPECT_NEAR(stick->Vertical(), 1, 1e-5);
  EXPECT_NEAR(Knob(stick->ImgJoystick).y, 200 * 0.4f, 1e-3);

  Up({0, 300});
  EXPECT_EQ(stick->_inputVector, Vector3{});
  EXPECT_EQ(Knob(stick->ImgJoystick), Vector2{});

  // Left at zero, each axis reads the keyboard, then the gamepad.
  engine::Input(runtime).SetKey(engine::Key::D, true);
  engine::Input(runtime).SetGamepadConnected(true);
  engine::Input(runtime).SetGamepadLeftStick({0, -1});
  EXPECT_FLOAT_EQ(stick->Horizontal(), 1);
  EXPECT_FLOAT_EQ(stick->Vertical(), -1);
}

TEST_F(VirtualSticks, TheAimStickIsDownWhileTouchedAndRestsAtSevenAfterwards) {
  VirtualAimStick* stick = MakeStick<VirtualAimStick>("AimStick");
  Down({0, 0});  // a press without movement: at rest, but down
  EXPECT_TRUE(stick->IsDown);
  EXPECT_EQ(stick->_inputVector, (Vector3{0, 7, 0}));
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0);

  Move({0, -50});
  EXPECT_NEAR(stick->Vertical(), -0.5f, 1e-5);
  EXPECT_NEAR(Knob(stick->ImgJoystick).y, -0.5f * 200 * 0.4f, 1e-3);

  Up({0, -50});
  EXPECT_FALSE(stick->IsDown);
  EXPECT_EQ(stick->_inputVector, (Vector3{0, 7, 0}));
  EXPECT_EQ(Knob(stick->ImgJoystick), (Vector2{0, 7}));
  // The aim stick has no fallback: the keys leave it alone.
  engine::Input(runtime).SetKey(engine::Key::D, true);
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0);
}

TEST_F(VirtualSticks, ASecondStickOfAKindRemovesItsOwnObject) {
  VirtualJoystick* first = MakeStick<VirtualJoystick>("First");
  engine::Ref<engine::SceneObject> second(&MakeStick<VirtualJoystick>("Second")->Owner());
  EXPECT_TRUE(second.Get());
  runtime.Step(1.0 / 60);
  EXPECT_EQ(VirtualJoystick::Instance(runtime), first);
  EXPECT_FALSE(second.Get());
  // Another kind has its own place.
  VirtualAimStick* aim = MakeStick<VirtualAimStick>("Aim");
  EXPECT_EQ(VirtualAimStick::Instance(runtime), aim);
}

}  // namespace
}  // namespace tamo
