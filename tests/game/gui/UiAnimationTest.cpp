/*
 * Drives UI animations frame by frame on a bare runtime, without the game's GUI, and checks what
 * they do to an element's scale, position and colour. Each test builds an Element, which loads
 * curve assets from the fixtures, starts them through the animator and steps a fixed time per
 * frame. The transform and colour animations write to the element while they run and put its start
 * state back at the end, on a stop or when disabled. Much of the checking is about that return and
 * the frame in which it happens.
 */
#include <gtest/gtest.h>

#include "engine/core/LogSink.h"
#include "engine/core/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "game/core/Debug.h"
#include "game/gui/UIAnimator.h"

namespace tamo::guitest {
namespace {

using engine::Vector3;
using namespace UGUI;

// With 0.02 s to a frame, 50 frames make a second. The frame counts in the tests rest on this: 12
// frames are 0.24 s.
constexpr double kStep = 0.02;

// An element with both animation components and an animator over fixture curve assets.
struct Element {
  explicit Element(std::vector<std::string> assets, PlayType type = PlayType::Simultaneous)
      : runtime(Config()), log(runtime.Log()) {
    engine::Runtime::Scope scope(runtime);
    Debug::Initialize();
    runtime.BeginConstruction();
    object = runtime.CreateObject("Element");
    // The position and the colour below are unusual on purpose. A run that restored zero or white,
    // and not the element's own start state, would be noticed.
    object->GetTransform().SetLocalPosition({5, 6, 0});
    image = object->AddComponent<engine::Image>();
    image->color = {0.1f, 0.4f, 0.7f, 1};
    transform = object->AddComponent<UITransformAnimation>();
    color = object->AddComponent<UIImageColorAnimation>();
    animator = object->AddComponent<UIAnimator>();
    // The asset list and the play type are filled in before EndConstruction, so the animator is
    // complete when construction ends.
    for (std::string& asset : assets) animator->Animations.push_back("curves/" + asset);
    animator->playType = type;
    runtime.EndConstruction();
  }
  // The log capture is declared after the runtime and so is destroyed before it. Clearing the
  // writer first leaves the runtime with none while the members go.
  ~Element() { runtime.Log().SetWriter({}); }
  static engine::RuntimeConfig Config() {
    engine::RuntimeConfig config;
    config.contentRoot = std::string(TAMO_FIXTURES_DIR) + "/gui";
    return config;
  }
  void Step(int frames = 1) { runtime.StepFrames(frames, kStep); }
  Vector3 Scale() const { return object->GetTransform().LocalScale(); }
  Vector3 Position() const { return object->GetTransform().LocalPosition(); }

  engine::Runtime runtime;
  engine::LogCapture log;
  engine::SceneObject* object = nullptr;
  engine::Image* image = nullptr;
  UITransformAnimation* transform = nullptr;
  UIImageColorAnimation* color = nullptr;
  UIAnimator* animator = nullptr;
};

TEST(UiAnimation, AScaleRunGrowsShowsItsEndForOneFrameAndReturnsToTheStart) {
  Element e({"Grow"});
  e.animator->PlayAll(PlayType::DEFAULT);
  e.Step(12);  // 0.24 s of 0.5 (the run's first step came at the start itself)
  EXPECT_GT(e.Scale().x, 1.05f);
  EXPECT_LT(e.Scale().x, 1.15f);
  int frames = 12;
  // The limit of 40 frames ends the loop if the scale never arrives. The check after it then
  // fails, as 0.8 s is far outside 0.5 plus or minus 0.05.
  while (e.Scale().x < 1.2f - 1e-5f && frames < 40) {
    e.Step();
    ++frames;
  }
  EXPECT_NEAR(frames * kStep, 0.5, 2.5 * kStep);
  EXPECT_NEAR(e.Scale().y, 1.2f, 1e-5);
  EXPECT_FLOAT_EQ(e.Scale().z, 1);
  e.Step();
  EXPECT_EQ(e.Scale(), (Vector3{1, 1, 1}));
  e.Step();  // a run ends one frame after it has put the element back
  EXPECT_FALSE(e.transform->IsPlaying());
  EXPECT_EQ(e.Position(), (Vector3{5, 6, 0}));
}

TEST(UiAnimation, ALoopingRunGoesOnUntilStoppedAndThenStandsAtItsStart) {
  Element e({"Slide"});
  e.animator->PlayAll(PlayType::DEFAULT);
  e.Step(150);  // three seconds of a one-second loop
  EXPECT_TRUE(e.transform->IsPlaying());
  EXPECT_NE(e.Position(), (Vector3{5, 6, 0}));
  e.animator->StopAll();
  // Checked with no frame in between, so stopping must restore the element at once, unlike a run
  // that ends by itself.
  EXPECT_EQ(e.Position(), (Vector3{5, 6, 0}));
  EXPECT_FALSE(e.transform->IsPlaying());
}

TEST(UiAnimation, PlayingDuringARunRestartsItFromTheStartState) {
  Element e({"Slide"});
  e.animator->Play(0);
  e.Step(20);
  const float before = e.Position().x;
  e.animator->Play(0);
  EXPECT_LT(e.Position().x, before) << "restored, then the first step of the new run";
  // The 20 frames of the first run do not count any more. One step is already on the clock because
  // Play makes the first step of the new run itself.
  EXPECT_NEAR(e.transform->CurrentDuration(), kStep, 1e-4);
  e.transform->stop();
  EXPECT_EQ(e.Position(), (Vector3{5, 6, 0}));
}

TEST(UiAnimation, AnAlphaOnlyColourRunLeavesTheOtherChannelsAlone) {
  Element e({"Fade"});
  e.animator->PlayAll(PlayType::DEFAULT);
  e.Step(5);
  EXPECT_FLOAT_EQ(e.image->color.a, 0.2f);
  EXPECT_FLOAT_EQ(e.image->color.r, 0.1f);
  EXPECT_FLOAT_EQ(e.image->color.g, 0.4f);
  EXPECT_FLOAT_EQ(e.image->color.b, 0.7f);
  // 35 frames in all, or 0.7 s, by which time the run is over and the alpha is back at its start
  // value of 1.
  e.Step(30);
  EXPECT_FLOAT_EQ(e.image->color.a, 1);
  // Disabling mid-run puts the colour back as well.
  e.animator->PlayAll(PlayType::DEFAULT);
  e.Step(3);
  e.color->SetEnabled(false);
  EXPECT_FLOAT_EQ(e.image->color.a, 1);
}

TEST(UiAnimation, ConsecutiveAssetsPlayOneAfterAnother) {
  Element e({"Short", "Long"}, PlayType::Consecutive);
  // The assets last about 0.3 and 0.5 s, yet the reported duration is 0.5 and not their sum, even
  // when they play one after another.
  EXPECT_FLOAT_EQ(e.animator->GetDurationInSeconds(), 0.5f);
  e.animator->PlayAll(PlayType::DEFAULT);
  e.Step(10);  // 0.2 s: the short one moves the element along x
  EXPECT_FLOAT_EQ(e.Position().x, 15);
  EXPECT_FLOAT_EQ(e.Position().y, 6);
  e.Step(10);  // 0.4 s: the long one has taken over, along y
  // x is back at 5, so the short run restored the element before the long one began. The long run
  // then starts from y = 6 and adds 20.
  EXPECT_FLOAT_EQ(e.Position().x, 5);
  EXPECT_FLOAT_EQ(e.Position().y, 26);
  EXPECT_TRUE(e.animator->isPlaying());
  int frames = 20;
  while (e.animator->isPlaying() && frames < 100) {
    e.Step();
    ++frames;
  }
  // Each run shows its end for a frame and ends a frame after its restore.
  EXPECT_NEAR(frames * kStep, 0.8, 8 * kStep) << "about 0.3 + 0.5 seconds in all";
  EXPECT_EQ(e.Position(), (Vector3{5, 6, 0}));
}

TEST(UiAnimation, SimultaneousAssetsOfOneKindShareTheirComponent) {
  Element e({"Short", "Long"});
  e.animator->PlayAll(PlayType::DEFAULT);
  e.Step(5);
  EXPECT_FLOAT_EQ(e.Position().x, 5) << "only the second asset's settings take effect";
  EXPECT_FLOAT_EQ(e.Position().y, 26);
}

TEST(UiAnimation, AMalformedOrMissingAssetPlaysNothingAndSaysWhy) {
  Element e({"Bad", "Missing", "Grow"});
  e.animator->Play(0);
  e.animator->Play(1);
  // The list has three entries, so index 7 lies past its end and must be ignored just as the two
  // unusable assets are.
  e.animator->Play(7);
  e.Step(3);
  EXPECT_EQ(e.Scale(), (Vector3{1, 1, 1}));
  EXPECT_EQ(e.log.Count("UI animation 'curves/Bad': \"scale\" must be true or false"), 1u);
  EXPECT_EQ(e.log.Count("UI animation 'curves/Missing'"), 1u);
  // Assets that failed to load add no time, which leaves the 0.5 s of Grow.
  EXPECT_FLOAT_EQ(e.animator->GetDurationInSeconds(), 0.5f);
}

}  // namespace
}  // namespace tamo::guitest
