// The loading screen: its percentage label and fill image follow the loader's progress.
#include <cmath>
#include <string>

#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/LoadingScreen.h"
#include "tests/game/core/SceneLoadingTestSupport.h"

namespace tamo {
namespace {

// The tests make no SceneLoader and write the progress into the loader's state themselves, so
// nothing else changes the value while a screen follows it.
class LoadingScreenTest : public testing::SceneLoadingTest {
 protected:
  // A slow-segment tick comes at least every this many frames.
  static constexpr int SlowTickFrames = 10;

  // May return null: a failed ASSERT inside LoadDirectly leaves only that function, and this one
  // carries on. Callers therefore check the pointer before using it.
  LoadingScreen* ShowScreen() {
    LoadDirectly("LoadingUi");
    StepFrame();  // started
    return LoadingScreen::instance(runtime);
  }
  static std::string Label(const LoadingScreen& screen) { return screen.ProgressText->text; }
  static float Fill(const LoadingScreen& screen) { return screen.FillImage->FillAmount(); }
  void SetLoaderProgress(float progress) { SceneLoader::State(runtime).progress = progress; }
};

TEST_F(LoadingScreenTest, AuthoredScreenStartsAtTheLoadersProgress) {
  LoadingScreen* screen = ShowScreen();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->ProgressText);
  ASSERT_TRUE(screen->FillImage);
  ASSERT_TRUE(screen->BackgroundImage);
  EXPECT_EQ(screen->WaitSecondsAfterDone, 1);
  EXPECT_EQ(screen->BackgroundImage->sprite, "ui/loading_bg.png");
  EXPECT_FALSE(screen->ProgressText->richText);
  EXPECT_EQ(screen->ProgressText->fontSize, 32);
  EXPECT_EQ(Label(*screen), "0%");
  EXPECT_EQ(Fill(*screen), 0) << "the authored fill gives way to the progress";
  EXPECT_TRUE(screen->ProgressHandle().IsRunning());
}

TEST_F(LoadingScreenTest, ScreenMadeDuringALoadShowsItsProgressAtOnce) {
  // Set before the screen exists, so the first label must already come from the loader and not
  // from a later tick.
  SetLoaderProgress(0.42f);
  LoadingScreen* screen = ShowScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(Label(*screen), "42%");
  EXPECT_FLOAT_EQ(Fill(*screen), 0.42f);
}

TEST_F(LoadingScreenTest, ProgressRisesOnlyAndJumpsToHundredNearTheEnd) {
  LoadingScreen* screen = ShowScreen();
  ASSERT_NE(screen, nullptr);
  // The steps share one screen and their order matters, since each row starts from the highest
  // progress shown so far. At 0.886 the label rounds 88.6 to 89, yet the fill stays at 0.886: the
  // jump to the end depends on the unrounded progress, which 0.89 reaches.
  struct Step {
    float loader;
    const char* label;
    float fill;
  };
  // clang-format off
  const Step steps[] = {
      {0.304f, "30%", 0.304f},  // nearest whole number
      {0.1f, "30%", 0.304f},    // a lower report is not shown
      {0.5f, "50%", 0.5f},
      {0.886f, "89%", 0.886f},  // shown as 89, still below the end
      {0.89f, "100%", 1.f},
      {0.2f, "100%", 1.f},      // done stays done
  };
  // clang-format on
  for (const Step& step : steps) {
    SetLoaderProgress(step.loader);
    // Long enough for at least one slow tick to read the new value.
    StepFrames(SlowTickFrames);
    EXPECT_EQ(Label(*screen), step.label) << "loader at " << step.loader;
    EXPECT_FLOAT_EQ(Fill(*screen), step.fill) << "loader at " << step.loader;
  }
  EXPECT_EQ(screen->Progress(), 100);
}

TEST_F(LoadingScreenTest, AfterTheEndTheRoutineWaitsThenEndsAndTheScreenStays) {
  LoadingScreen* screen = ShowScreen();
  ASSERT_NE(screen, nullptr);
  SetLoaderProgress(0.95f);
  StepFrames(SlowTickFrames);
  ASSERT_EQ(Label(*screen), "100%");
  EXPECT_TRUE(screen->ProgressHandle().IsRunning()) << "it counts the authored second down";
  // At 60 frames a second this is 1.5 s, which covers the authored second and the slack of the
  // slow ticks.
  StepFrames(90);
  EXPECT_FALSE(screen->ProgressHandle().IsRunning());
  // The countdown runs in the field itself, so the authored value is used up afterwards.
  EXPECT_LE(screen->WaitSecondsAfterDone, 0);
  EXPECT_EQ(LoadingScreen::instance(runtime), screen) << "the screen stays until closed";
}

TEST_F(LoadingScreenTest, SecondScreenRemovesItselfWhileOneIsShown) {
  LoadingScreen* first = ShowScreen();
  ASSERT_NE(first, nullptr);
  LoadDirectly("LoadingUi");  // a second copy of the screen
  StepFrames(2);
  EXPECT_EQ(runtime.FindObjectsOfType<LoadingScreen>().size(), 1u);
  EXPECT_EQ(LoadingScreen::instance(runtime), first);

  first->Close();
  StepFrame();
  EXPECT_EQ(LoadingScreen::instance(runtime), nullptr);
  EXPECT_TRUE(runtime.FindObjectsOfType<LoadingScreen>().empty());
  LoadingScreen* next = ShowScreen();
  EXPECT_NE(next, nullptr) << "a screen made after the shown one closed is shown";
}

TEST_F(LoadingScreenTest, ClosesThreeUnscaledSecondsAfterTheMainMenuLoaded) {
  ASSERT_NE(ShowScreen(), nullptr);
  LoadDirectly("RoomA");
  // Four seconds, longer than the closing delay, so a countdown wrongly started by RoomA would
  // show.
  StepFrames(4 * 60);
  ASSERT_NE(LoadingScreen::instance(runtime), nullptr) << "other scenes leave the screen up";

  runtime.Clock().SetTimeScale(0);  // a paused game still closes the screen
  LoadDirectly("MainMenu");
  // 170 frames are about 2.83 s and the 20 below bring it to about 3.17 s, leaving ten frames of
  // margin on either side of the 3 s.
  StepFrames(170);
  EXPECT_NE(LoadingScreen::instance(runtime), nullptr) << "not before the 3 s";
  StepFrames(20);
  EXPECT_EQ(LoadingScreen::instance(runtime), nullptr);
}

TEST(LoadingImageTest, FillAmountStaysWithinZeroAndOne) {
  struct Case {
    float set;
    float read;
  };
  // NaN needs its own case because its comparisons are all false, so a plain clamp could let it
  // through.
  const Case cases[] = {{0.25f, 0.25f}, {-0.5f, 0}, {1.5f, 1}, {std::nanf(""), 0}};
  engine::Image image;
  EXPECT_EQ(image.FillAmount(), 1) << "an image is drawn whole unless told otherwise";
  for (const Case& c : cases) {
    image.SetFillAmount(c.set);
    EXPECT_EQ(image.FillAmount(), c.read) << "set to " << c.set;
  }
}

}  // namespace
}  // namespace tamo
