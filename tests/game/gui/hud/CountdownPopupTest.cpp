// The shipped countdown popup: it counts down from its duration each time it is shown, then
// runs its command once and closes; closed first, it runs nothing.
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/gui/hud/TimedGuiPopup.h"
#include "tests/game/gui/GuiTestSupport.h"

namespace tamo::guitest {
namespace {

using UGUI::TimedGuiPopup;

struct CountdownDevice : GuiDevice {
  TimedGuiPopup* Open() {
    Do([&] { gui->OpenPopUp("CountdownPopup"); });
    return dynamic_cast<TimedGuiPopup*>(ShowingPopup("CountdownPopup"));
  }
};

TEST(CountdownPopup, CountsDownFromFiveThenDeclinesTheReviveOnceAndCloses) {
  CountdownDevice device;
  const int before = device.Events();
  TimedGuiPopup* popup = device.Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->InputFunctionOnDisable, "Revive_free");
  EXPECT_EQ(popup->InputParameters, "False");
  EXPECT_EQ(popup->CounterText->text, "5");
  device.StepSeconds(1);
  EXPECT_EQ(popup->CounterText->text, "4");
  // Fifty-one steps of a tenth: still showing at five seconds, gone a little after.
  device.StepSeconds(4);
  EXPECT_NE(device.ShowingPopup("CountdownPopup"), nullptr);
  EXPECT_EQ(device.Events(), before);
  device.StepSeconds(0.3);
  EXPECT_EQ(device.ShowingPopup("CountdownPopup"), nullptr);
  EXPECT_EQ(device.Events(), before + 1) << "one command, one event";
  EXPECT_FLOAT_EQ(popup->Remaining(), popup->Duration);
  device.StepSeconds(6);
  EXPECT_EQ(device.Events(), before + 1);

  // Shown again, it counts from the start once more.
  ASSERT_EQ(device.Open(), popup);
  EXPECT_EQ(popup->CounterText->text, "5");
  device.StepSeconds(5.4);
  EXPECT_EQ(device.Events(), before + 2);
}

TEST(CountdownPopup, ClosedBeforeItsEndItRunsNothing) {
  CountdownDevice device;
  const int before = device.Events();
  TimedGuiPopup* popup = device.Open();
  ASSERT_NE(popup, nullptr);
  device.StepSeconds(1);
  device.Do([&] { popup->Close(); });
  EXPECT_FALSE(popup->IsCounting());
  device.StepSeconds(6);
  EXPECT_EQ(device.Events(), before);
}

}  // namespace
}  // namespace tamo::guitest
