/*
 * Checks the pixel rectangles that RectTransform derives from anchors, pivot, offset, parent,
 * canvas scale and local scale. The checks set plain fields and read the result back with no frame
 * run in between, so the getters have to answer from the current values. Screen rectangles are in
 * pixels with y growing upwards, while sizes and offsets are in canvas units, and the canvas scale
 * links the two. The last two groups of checks also go the other way, from a screen point to a
 * local point or to the rectangles under it.
 */
#include <gtest/gtest.h>

#include "engine/ui/UiRaycast.h"
#include "tests/engine/ui/UiFixture.h"

namespace tamo::engine::testing {
namespace {

using RectTransformTest = UiTest;

// A canvas authored for 1920x1080 on a desktop screen and on a phone in landscape; the
// screen rectangles must be the same fractions of the screen on both.
TEST_F(RectTransformTest, AnchorsAndPivotsLayOutAlikeOnTwoResolutions) {
  Canvas* canvas = MakeCanvas("Hud");
  canvas->scaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
  canvas->referenceResolution = {1920, 1080};
  // Both screens are 16:9 like the reference, so the width and height ratios agree (960 / 1920 and
  // 540 / 1080 are both 0.5) and the blend cannot disturb the result.
  canvas->matchWidthOrHeight = 0.5f;

  struct Case {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Rect onReference;  // at 1920x1080; at 960x540 every number halves
  };
  // The size is the anchor span plus sizeDelta, and the pivot is placed at its own fraction of the
  // anchor span plus anchoredPosition. For the last case the size is 1920 - 100 by 1080 - 100, the
  // pivot lands on (0 + 30, 1080 - 30), and a pivot at the top left puts the lower edge at 1050 -
  // 980 = 70.
  const Case cases[] = {
      {"centred point anchor",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {200, 100},
       {0, 0},
       {860, 490, 200, 100}},
      {"top-right corner, pivot in the corner",
       {1, 1},
       {1, 1},
       {1, 1},
       {300, 80},
       {-20, -10},
       {1600, 990, 300, 80}},
      {"bottom-left, offset", {0, 0}, {0, 0}, {0, 0}, {50, 50}, {10, 20}, {10, 20, 50, 50}},
      {"stretched across, inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -20}, {0, 0}, {20, 10, 1880, 1060}},
      {"bottom bar stretched in x", {0, 0}, {1, 0}, {0.5f, 0}, {0, 120}, {0, 0}, {0, 0, 1920, 120}},
      {"stretched, pivot off centre moves the whole",
       {0, 0},
       {1, 1},
       {0, 1},
       {-100, -100},
       {30, -30},
       {30, 70, 1820, 980}},
  };
  for (const Vector2 screen : {Vector2{1920, 1080}, Vector2{960, 540}}) {
    Ui(runtime).SetScreen(screen);
    const float factor = screen.x / 1920;
    for (const Case& c : cases) {
      SceneObject* object = runtime.CreateObject(c.what, &canvas->Owner());
      auto* rect = object->AddComponent<RectTransform>();
      rect->anchorMin = c.anchorMin;
      rect->anchorMax = c.anchorMax;
      rect->pivot = c.pivot;
      rect->sizeDelta = c.sizeDelta;
      rect->anchoredPosition = c.anchoredPosition;
      const Rect want{c.onReference.x * factor, c.onReference.y * factor, c.onReference.width * factor,
                      c.onReference.height * factor};
      EXPECT_EQ(rect->ScreenRect(), want) << c.what << " on " << screen.ToString();
      // Size stays in canvas units, so unlike the screen rectangle it is not multiplied by the
      // factor.
      EXPECT_EQ(rect->Size(), (Vector2{c.onReference.width, c.onReference.height})) << c.what;
      runtime.Destroy(object);
    }
    Frame();
  }
}

TEST_F(RectTransformTest, ScaleModesTurnCanvasUnitsIntoPixels) {
  Canvas* canvas = MakeCanvas("Canvas");
  canvas->referenceResolution = {1000, 500};
  struct Case {
    Canvas::ScaleMode mode;
    float match;
    Vector2 screen;
    float dpi;
    float scale;
  } cases[] = {
      {Canvas::ScaleMode::ConstantPixelSize, 0, {2000, 1000}, 96, 1},
      {Canvas::ScaleMode::ScaleWithScreenSize, 0, {2000, 500}, 96, 2},     // follows the width
      {Canvas::ScaleMode::ScaleWithScreenSize, 1, {2000, 500}, 96, 1},     // follows the height
      {Canvas::ScaleMode::ScaleWithScreenSize, 0.5f, {2000, 250}, 96, 1},  // log blend: 2 and 1/2
      {Canvas::ScaleMode::ConstantPhysicalSize, 0, {1000, 500}, 288, 3},   // a dense phone screen
  };
  for (const Case& c : cases) {
    canvas->scaleMode = c.mode;
    canvas->matchWidthOrHeight = c.match;
    Ui(runtime).SetScreen(c.screen, c.dpi);
    EXPECT_EQ(canvas->Owner().GetComponent<RectTransform>()->Scale(), (Vector2{c.scale, c.scale}))
        << static_cast<int>(c.mode) << " match " << c.match << " on " << c.screen.ToString();
  }
}

TEST_F(RectTransformTest, RectanglesFollowTheScreenAndTheirParents) {
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* panel = MakeRect(canvas->Owner(), "Panel", {100, 100}, {400, 200});
  SceneObject* child = runtime.CreateObject("Fill", &panel->Owner());
  auto* fill = child->AddComponent<RectTransform>();
  fill->anchorMin = {0, 0};
  fill->anchorMax = {0.5f, 1};
  // With a zero sizeDelta the child is exactly its anchor span: the left half of the panel at its
  // full height, 200 of 400 units wide.
  fill->sizeDelta = {0, 0};
  EXPECT_EQ(fill->ScreenRect(), (Rect{100, 100, 200, 200}));

  panel->anchoredPosition = {0, 0};
  panel->sizeDelta = {600, 100};
  EXPECT_EQ(fill->ScreenRect(), (Rect{0, 0, 300, 100})) << "the parent moved and grew";

  // The panel now hangs from the top right corner, so on the new screen it starts at (1000 - 600,
  // 800 - 100) and the fill moves with it.
  panel->anchorMin = panel->anchorMax = {1, 1};
  panel->pivot = {1, 1};
  Ui(runtime).SetScreen({1000, 800});
  EXPECT_EQ(fill->ScreenRect(), (Rect{400, 700, 300, 100})) << "the screen grew";

  // A child moved under another parent takes that parent's rectangle.
  RectTransform* other = MakeRect(canvas->Owner(), "Other", {10, 10}, {100, 100});
  // Passing false keeps the child's local values, so its anchors are applied afresh to the new
  // parent: half of 100 wide, starting at (10, 10).
  child->SetParent(&other->Owner(), false);
  EXPECT_EQ(fill->ScreenRect(), (Rect{10, 10, 50, 100}));
}

TEST_F(RectTransformTest, ScreenPointsConvertToLocalPointsAndBack) {
  Canvas* canvas = MakeCanvas("Canvas");
  canvas->scaleFactor = 2;
  RectTransform* area = MakeRect(canvas->Owner(), "Area", {50, 50}, {100, 100});
  area->pivot = {0.5f, 0.5f};  // the pivot now sits at (50, 50) units: (100, 100) pixels
  EXPECT_EQ(area->ScreenRect(), (Rect{0, 0, 200, 200}));
  // Local points are canvas units measured from the pivot: (130 - 100) / 2 = 15 and (80 - 100) / 2
  // = -10.
  EXPECT_EQ(area->ScreenToLocal({130, 80}), (Vector2{15, -10}));

  RectTransform* knob = MakeRect(area->Owner(), "Knob", {0, 0}, {10, 10});
  knob->pivot = {0.5f, 0.5f};
  // The pivot is what lands on the given pixel. It is centred here, which is why the rectangle's
  // centre can be compared. The point lies outside the parent area, and the knob is not held
  // inside it.
  knob->SetScreenPosition({300, 40});
  EXPECT_EQ(knob->ScreenRect().Center(), (Vector2{300, 40}));
  knob->SetSize({30, 20});
  EXPECT_EQ(knob->ScreenRect().Size(), (Vector2{60, 40}));
}

// A button pulsing to 1.5 times its size grows around its pivot, its label with it, and
// pointers hit it at the size it is drawn.
TEST_F(RectTransformTest, ALocalScaleGrowsTheRectangleAndWhatIsInside) {
  Canvas* canvas = MakeCanvas("Canvas");
  RectTransform* button = MakeTarget(canvas->Owner(), "Button", {200, 200}, {100, 40});
  button->pivot = {0.5f, 0.5f};  // centred on (200, 200)
  SceneObject* child = runtime.CreateObject("Label", &button->Owner());
  auto* label = child->AddComponent<RectTransform>();
  label->anchorMin = {0, 0};
  label->anchorMax = {0.5f, 1};
  label->sizeDelta = {-10, 0};
  // Half of the button's 100 units less 10 leaves a width of 40, centred at x = 175 in the
  // button's left half.
  EXPECT_EQ(label->ScreenRect(), (Rect{155, 180, 40, 40}));

  button->Owner().GetTransform().SetLocalScale({1.5f, 1.5f, 1});
  EXPECT_EQ(button->ScreenRect(), (Rect{125, 170, 150, 60}));
  // The label scales about the button's pivot, not its own: its left edge was 45 left of x = 200
  // and is now 67.5 left of it.
  EXPECT_EQ(label->ScreenRect(), (Rect{132.5f, 170, 60, 60}));
  EXPECT_EQ(button->Size(), (Vector2{100, 40})) << "its size in canvas units is unchanged";
  // The local point is divided by the local scale too: 75 pixels from the pivot at 1.5 is 50
  // units, the button's unscaled right edge.
  EXPECT_EQ(button->ScreenToLocal({275, 200}), (Vector2{50, 0}));
  // The unscaled button ends at (250, 220) and the scaled one at (275, 230), so only the scaled
  // rectangle holds this point. The label has no Image and adds no hit of its own.
  std::vector<DrawItem> hits = RaycastAll(runtime, {270, 225});
  ASSERT_EQ(hits.size(), 1u) << "outside its unscaled rectangle, inside the scaled one";

  button->Owner().GetTransform().SetLocalScale({0, 0, 1});
  EXPECT_EQ(button->Size(), (Vector2{0, 0})) << "scaled to nothing, no division by zero";
  EXPECT_TRUE(RaycastAll(runtime, {270, 225}).empty());
}

}  // namespace
}  // namespace tamo::engine::testing
