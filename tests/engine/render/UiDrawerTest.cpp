#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/UiDrawer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace tamo::engine {
namespace {

class UiDrawing : public ::testing::Test {
 protected:
  UiDrawing() { Ui(runtime).SetScreen({800, 600}); }

  SceneObject& MakeCanvas(const std::string& name, int order) {
    SceneObject* object = runtime.CreateObject(name);
    object->AddComponent<RectTransform>();
    auto* canvas = object->AddComponent<Canvas>();
    canvas->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    canvas->sortingOrder = order;
    return *object;
  }
  SceneObject& MakeRect(SceneObject& parent, const std::string& name, Vector2 at, Vector2 size) {
    SceneObject* object = runtime.CreateObject(name, &parent);
    auto* rect = object->AddComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
    rect->anchoredPosition = at;
    rect->sizeDelta = size;
    return *object;
  }
  void Draw() {
    runtime.Step(0.02);
    builder.Begin(800, 600, Color::Black());
    drawer.Draw(runtime, builder);
    builder.Finish(frame);
    backend.Draw(frame);
  }

  Runtime runtime;
  HeadlessBackend backend;
  UiDrawer drawer{backend};
  FrameBuilder builder;
  Frame frame;
};

TEST_F(UiDrawing, ACanvasIsOneDrawOfItsImagesAndGlyphsInTreeOrder) {
  SceneObject& hud = MakeCanvas("Hud", 0);
  auto* bar = MakeRect(hud, "Bar", {10, 10}, {200, 20}).AddComponent<Image>();
  bar->color = Color::Red();
  bar->SetFillAmount(0.25f);
  auto* label = MakeRect(hud, "Label", {10, 40}, {300, 40}).AddComponent<Text>();
  label->text = "Room 3";
  label->fontSize = 20;
  SceneObject& menu = MakeCanvas("Menu", 5);
  MakeRect(menu, "Panel", {0, 0}, {800, 600}).AddComponent<Image>();
  Draw();

  ASSERT_EQ(backend.LastFrame().size(), 2u) << "one draw per canvas";
  EXPECT_EQ(backend.LastFrame()[0].layer, RenderLayer::Ui);
  EXPECT_EQ(backend.LastFrame()[1].layer, RenderLayer::Ui + 1) << "the menu sorts above the HUD";
  EXPECT_EQ(backend.LastFrame()[0].quads, 1u + 5u) << "the bar and the five inked letters of 'Room 3'";
  const SpriteQuad& filled = frame.quads[0];
  EXPECT_FLOAT_EQ(filled.size.x, 50) << "a quarter of the bar";
  EXPECT_FLOAT_EQ(filled.center.x, 35);
  EXPECT_EQ(filled.color.r, 1);
  EXPECT_EQ(drawer.Fonts().GlyphCount(), 4u) << "R, o, m and 3 (o once; the blank has no ink)";
  EXPECT_GE(backend.AtlasUpdates(), 1u) << "the new glyphs went up to the texture";

  std::size_t updates = backend.AtlasUpdates();
  Draw();
  EXPECT_EQ(backend.AtlasUpdates(), updates) << "nothing new to rasterise, nothing to upload";
  hud.SetActive(false);
  Draw();
  ASSERT_EQ(backend.LastFrame().size(), 1u);
  EXPECT_EQ(backend.LastFrame()[0].quads, 1u);
}

}  // namespace
}  // namespace tamo::engine
