// The floating health bar from its shipped template: the first update, damage and heal
// numbers, the width animation, the flash, and an enemy's bar set up through its port.
#include <gtest/gtest.h>

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/WorldFollower.h"
#include "game/enemies/EnemyVisuals.h"
#include "game/gui/hud/HPBar.h"
#include "tests/game/gui/hud/HudTestSupport.h"

namespace tamo::hudtest {
namespace {

using UGUI::HPBar;

// A health bar from the shipped template, hung under a character object. If the template cannot be
// made, bar stays null, so a test should check it before use.
struct BarDevice : HudPieces {
  explicit BarDevice(bool characterActive = true) {
    character = Object("Character");
    // Set before the bar is made, so that with false the bar is created under an inactive parent.
    character->SetActive(characterActive);
    barObject = Make("ui/hud/HealthBar", character);
    bar = barObject ? barObject->GetComponent<HPBar>() : nullptr;
    Step();
  }
  void Update(float current, float max) {
    Do([&] { bar->UpdateVisuals(current, max); });
  }
  float Width() const { return bar->ForegroundWidth(); }
  engine::Text& Damage() const { return *bar->DamageText; }
  float DamageHeight() const {
    return Damage().Owner().GetComponent<engine::RectTransform>()->anchoredPosition.y;
  }

  engine::SceneObject* character = nullptr;
  engine::SceneObject* barObject = nullptr;
  HPBar* bar = nullptr;
};

TEST(HPBar, TheFirstUpdateOnlyTakesTheNumbersThenADamageFloatsUpWhileTheBarShrinks) {
  BarDevice device;
  ASSERT_NE(device.bar, nullptr) << device.runtime.Content().LastError();
  const float full = device.bar->FullWidth();
  ASSERT_GT(full, 0);
  // Its frame follows the bar's point over the character on the screen.
  ASSERT_TRUE(device.bar->MyRect);
  auto* follower = device.bar->MyRect->Owner().GetComponent<engine::WorldFollower>();
  ASSERT_NE(follower, nullptr);
  EXPECT_EQ(follower->target.Get(), device.barObject);

  // A first update is measured against the maximum: 40 of 40 is no change, so no damage number
  // appears.
  device.Update(40, 40);
  EXPECT_EQ(device.bar->HPText->text, "40");
  EXPECT_FLOAT_EQ(device.Width(), full);
  EXPECT_FALSE(device.Damage().Owner().ActiveSelf());

  // Read before the hit, because the number moves while it floats and must return to this height.
  const float authored = device.DamageHeight();
  device.Update(12, 40);
  EXPECT_EQ(device.Damage().text, "-28");
  EXPECT_EQ(device.Damage().color, engine::Color::Red());
  EXPECT_TRUE(device.Damage().Owner().ActiveSelf());
  // After 0.1 s the width is still between full and the target of 12 / 40 = 0.3.
  device.StepSeconds(0.1);
  EXPECT_LT(device.Width(), full);
  EXPECT_GT(device.Width(), 0.3f * full);
  EXPECT_GT(device.DamageHeight(), authored);
  // At 0.25 s in total the width has arrived; the number outlasts it and is gone by 0.6 s.
  device.StepSeconds(0.15);
  EXPECT_FLOAT_EQ(device.Width(), 0.3f * full);
  device.StepSeconds(0.35);
  EXPECT_FALSE(device.Damage().Owner().ActiveSelf());
  EXPECT_FLOAT_EQ(device.DamageHeight(), authored) << "back where it was authored";
}

// With no earlier value the change is counted from the maximum: 40 - 100 gives "-60", and the
// width then runs to 0.4 of full.
TEST(HPBar, ABarThatFirstHearsOfAHurtCharacterShowsTheHurtFromFullHealth) {
  BarDevice device;
  const float full = device.bar->FullWidth();
  device.bar->ShowText = true;
  device.Update(40, 100);
  EXPECT_EQ(device.Damage().text, "-60");
  EXPECT_EQ(device.bar->HPText->text, "40");
  device.StepSeconds(0.3);
  EXPECT_FLOAT_EQ(device.Width(), 0.4f * full);
}

TEST(HPBar, AChangeDuringTheAnimationBendsItTowardsTheNewValueWithoutARestart) {
  BarDevice device;
  const float full = device.bar->FullWidth();
  device.Update(100, 100);
  device.Update(80, 100);
  // Leaves the first animation under way when the second change comes. The width is read 0.22 s
  // after the first change but only 0.12 s after the second.
  device.StepSeconds(0.1);
  device.Update(50, 100);
  // A restart at the second change would still be half-way; the one animation has ended.
  device.StepSeconds(0.12);
  EXPECT_FLOAT_EQ(device.Width(), 0.5f * full);
  // A change in the frame after the animation's last step finds it still running, and is
  // shown too.
  device.Update(40, 100);
  // Counted in frames rather than seconds, because the case depends on the exact frame. If the
  // change to 20 were lost there, the bar would rest at 0.4 instead of 0.2.
  device.Step(12);
  device.Update(20, 100);
  device.StepSeconds(0.3);
  EXPECT_FLOAT_EQ(device.Width(), 0.2f * full);
}

TEST(HPBar, AHealShowsAGreenPlusAndAnUnsmoothedBarJumps) {
  BarDevice device;
  const float full = device.bar->FullWidth();
  device.Update(100, 100);
  device.Update(30, 100);
  // Lets the "-70" number disappear first, so that a number seen after the unchanged update could
  // only come from that update.
  device.StepSeconds(0.6);
  device.Update(30, 100);
  EXPECT_FALSE(device.Damage().Owner().ActiveSelf()) << "no change, no number";
  // The change is taken from the last value, 45 - 30, not from the maximum.
  device.Update(45, 100);
  EXPECT_EQ(device.Damage().text, "+15");
  EXPECT_EQ(device.Damage().color, engine::Color::Green());

  device.bar->SmoothChange = false;
  device.Update(25, 100);
  // No step is made since the update: without smoothing the width is right at once.
  EXPECT_FLOAT_EQ(device.Width(), 0.25f * full);
  // A bar told of no maximum shows nothing rather than a width of no number.
  device.Update(25, 0);
  // Dividing by the zero maximum would give an infinite width, which this comparison would fail.
  EXPECT_FLOAT_EQ(device.Width(), 0);
}

TEST(HPBar, AFlashBlendsTowardsWhiteAndEndsOnTheBarsColour) {
  BarDevice device;
  device.bar->FlashWhenChanged = true;
  // Sets the colour the flash has to return to, and the one the loop compares against.
  device.bar->ForegroundColor = engine::Color::Green();
  device.Update(100, 100);
  device.Update(90, 100);
  bool blended = false;
  for (int frame = 0; frame < 12; ++frame) {
    device.Step();
    // Remembers whether the colour differed in at least one frame, so the test does not depend on
    // when the flash peaks.
    blended = blended || device.bar->ForegroundSprite->color != engine::Color::Green();
  }
  EXPECT_TRUE(blended);
  device.StepSeconds(0.3);
  EXPECT_EQ(device.bar->ForegroundSprite->color, engine::Color::Green());
}

TEST(HPBar, AnEnemysHiddenBarIsSetUpAndUpdatedThroughItsPortOnceAHudIsThere) {
  BarDevice device(false);  // an enemy's bar starts hidden, before it ever woke
  ASSERT_NE(device.bar, nullptr);
  const EnemyVisuals& visuals = EnemyVisuals::Of(device.runtime);
  device.Do(
      [&] { visuals.SetUpBar(*device.barObject, engine::Color::Red(), engine::Color::Black(), true, "40"); });
  // The same set-up call is made twice. Without a HUD it must leave the text empty; once the HUD
  // exists it takes effect.
  EXPECT_EQ(device.bar->HPText->text, "") << "no HUD, no bars";

  ASSERT_NE(device.Make("ui/hud/HUD"), nullptr);
  device.Step();
  device.Do(
      [&] { visuals.SetUpBar(*device.barObject, engine::Color::Red(), engine::Color::Black(), true, "40"); });
  EXPECT_EQ(device.bar->HPText->text, "40");
  EXPECT_EQ(device.bar->ForegroundSprite->color, engine::Color::Red());
  EXPECT_EQ(device.bar->BackgroundSprite->color, engine::Color::Black());
  EXPECT_TRUE(device.bar->HPText->Owner().ActiveSelf());

  // Both updates come while the character is still inactive. The first, 40 of 40, sets the
  // starting value, and the second is the hit; text and shown health must follow at once.
  device.Do([&] {
    visuals.UpdateBar(*device.barObject, 40, 40);
    visuals.UpdateBar(*device.barObject, 10, 40);
  });
  EXPECT_EQ(device.bar->HPText->text, "10");
  EXPECT_EQ(device.bar->ShownHealth(), 10);
  // The width is checked only after the character is active and time has passed: 10 / 40 is a
  // quarter of full, so a hit taken while hidden is not lost.
  device.character->SetActive(true);
  device.StepSeconds(0.3);
  EXPECT_FLOAT_EQ(device.Width(), 0.25f * device.bar->FullWidth());
}

}  // namespace
}  // namespace tamo::hudtest
