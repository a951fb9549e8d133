/*
 * Presses buttons of the shipped GUI, and one built in the test, through the pointer path and
 * checks when their commands run. A tap runs the release command once, either at once or after the
 * button's release animation, and presses during that wait are dropped. A held control repeats its
 * command until it is released. The results are read from the windows showing, the device's event
 * count and the log, so frames have to be stepped between the press and the check.
 */
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDriver.h"
#include "game/gui/UiClickable.h"
#include "tests/game/gui/GuiTestSupport.h"

namespace tamo::guitest {
namespace {

using UGUI::UiClickable;

TEST(UiClickable, APlainButtonRunsItsReleaseCommandOnceAndIsUsableAgainAtOnce) {
  GuiDevice device;
  device.Call("OpenWindow", "PauseMenu");
  device.Step();
  engine::UiDriver driver(device.runtime);
  // Opening the pause menu may already have raised events, so only the difference from here on is
  // counted.
  const int before = device.Events();
  ASSERT_TRUE(driver.Tap("PauseMenu/Settings")) << driver.Error();
  device.Step();
  EXPECT_NE(device.Showing("Settings"), nullptr);
  EXPECT_EQ(device.Events() - before, 1);
  UiClickable* button = nullptr;
  // The window that opens is named Settings as well, so the button is told apart by its parent,
  // the pause menu.
  for (UiClickable* control : device.runtime.FindObjectsOfType<UiClickable>())
    if (control->Owner().Name() == "Settings" && control->Owner().Parent()->Name() == "PauseMenu")
      button = control;
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->IsInteractable());
  EXPECT_FALSE(button->IsHeld());
  EXPECT_EQ(device.input->LastParameters().callerName, "Settings");
}

TEST(UiClickable, ReleaseAnimatorsDelayTheCommandAndPressesMeanwhileAreIgnored) {
  GuiDevice device;
  device.Call("OpenWindow", "PauseMenu");
  device.Step();
  engine::UiDriver driver(device.runtime);
  // "Resume" pulses for 0.15 s before it closes the menu.
  engine::SceneObject* resume = device.runtime.FindObjectByName("Resume");
  ASSERT_NE(resume, nullptr);
  const int before = device.Events();
  ASSERT_TRUE(driver.Tap("PauseMenu/Resume")) << driver.Error();
  device.Step(3);
  ASSERT_NE(device.Showing("PauseMenu"), nullptr) << "the command waits for the animation";
  ASSERT_TRUE(driver.Tap("PauseMenu/Resume")) << driver.Error();
  // 0.4 s is well beyond the 0.15 s pulse, so the first command has run by now, and a second one
  // would have shown in the event count.
  device.StepSeconds(0.4);
  EXPECT_EQ(device.Showing("PauseMenu"), nullptr);
  EXPECT_EQ(device.input->LastParameters().parameters, "PauseMenu");
  EXPECT_EQ(device.Events() - before, 1) << "the second press came while the button was busy";
  // And the pulse left the button as it was.
  EXPECT_EQ(resume->GetTransform().LocalScale(), (engine::Vector3{1, 1, 1}));
}

TEST(UiClickable, AHeldControlRepeatsItsCommandEveryFifthOfASecondUntilReleased) {
  GuiDevice device;
  device.Call("OpenWindow", "Settings");
  engine::SceneObject* control = nullptr;
  device.Do([&] {
    device.runtime.BeginConstruction();
    control = device.runtime.CreateObject("Repeat", &device.Showing("Settings")->Owner());
    auto* rect = control->AddComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = {0.5f, 0.05f};
    rect->sizeDelta = {100, 60};
    // Switched off so that the check after the first step proves something: it is the clickable
    // that has to turn it on.
    control->AddComponent<engine::Image>()->raycastTarget = false;
    auto* clickable = control->AddComponent<UiClickable>();
    clickable->CanBeHeld = true;
    clickable->HeldFunction = "GenericEventSample";
    clickable->HeldParameters = "held";
    device.runtime.EndConstruction();
  });
  device.Step();
  EXPECT_TRUE(control->GetComponent<engine::Image>()->raycastTarget) << "a control is a pointer target";
  const engine::Vector2 at = control->GetComponent<engine::RectTransform>()->ScreenRect().Center();
  const std::string line = "GenericEventSample called by: Repeat with parameters: held";
  // Pressed without a release, which Tap cannot do, so the pointer is driven by hand.
  engine::Ui(device.runtime).PointerDown(0, at);
  device.Step();
  EXPECT_EQ(device.log.Count(line), 1u) << "the first call comes with the press";
  EXPECT_TRUE(control->GetComponent<UiClickable>()->IsHeld());
  device.StepSeconds(0.5);
  // One call at the press, then one at 0.2 s and one at 0.4 s. The next would be due at 0.6 s.
  EXPECT_EQ(device.log.Count(line), 3u);
  engine::Ui(device.runtime).PointerUp(0, at);
  // A full second would hold about five more calls if the repeat outlived the release.
  device.StepSeconds(1);
  EXPECT_EQ(device.log.Count(line), 3u);
  EXPECT_FALSE(control->GetComponent<UiClickable>()->IsHeld());
}

TEST(UiClickable, TheConsentScreensButtonsAnswerThroughThePointerPath) {
  GuiDevice device(GuiDevice::Consent::Absent);
  engine::UiDriver driver(device.runtime);
  ASSERT_TRUE(driver.Tap("GDPRScreen/Decline")) << driver.Error();
  device.Step(2);
  EXPECT_EQ(device.runtime.Prefs().GetString("AllowAnalytics"), "False");
  // Declining has to store the answer and also remove the screen: the object is gone by name, not
  // merely hidden behind the menu.
  EXPECT_EQ(device.runtime.FindObjectByName("GDPRScreen"), nullptr);
}

}  // namespace
}  // namespace tamo::guitest
