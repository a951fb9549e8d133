/*
 * Runs the UI from scene objects to recorded draw calls without a window. Each test builds
 * canvases with images and texts, steps the runtime, and lets UiDrawer turn them into quads that
 * FrameBuilder batches and HeadlessBackend records. The tests then read the frame's quads for
 * positions, colours and texture coordinates, the backend for the number of draws and uploads, and
 * the log for complaints. The setup loads the content folder, so these tests need the source tree
 * on disk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/Runtime.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderOptions.h"
#include "engine/render/UiDrawer.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

namespace tamo::engine {
namespace {

class UiDrawing : public ::testing::Test {
 protected:
  UiDrawing() {
    // The same size as Draw gives the builder, so layout units and frame pixels agree.
    Ui(runtime).SetScreen({800, 600});
    runtime.Log().AddListener([this](const LogEntry& entry) { log.push_back(entry.text); });
    std::string error;
    // EXPECT, because a constructor cannot use gtest's ASSERT macros, which return from the
    // function.
    EXPECT_TRUE(drawer.Load(TAMO_SOURCE_DIR "/content", error)) << error;
  }

  SceneObject& MakeCanvas(const std::string& name, int order) {
    SceneObject* object = runtime.CreateObject(name);
    object->AddComponent<RectTransform>();
    auto* canvas = object->AddComponent<Canvas>();
    // One canvas unit is one pixel, so the sizes given to MakeRect can be compared with the quads
    // directly.
    canvas->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    canvas->sortingOrder = order;
    return *object;
  }
  SceneObject& MakeRect(SceneObject& parent, const std::string& name, Vector2 at, Vector2 size) {
    SceneObject* object = runtime.CreateObject(name, &parent);
    auto* rect = object->AddComponent<RectTransform>();
    // With both anchors and the pivot in the same corner, `at` is the offset of the rectangle's
    // own corner and sizeDelta is its full size.
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
    rect->anchoredPosition = at;
    rect->sizeDelta = size;
    return *object;
  }
  // One whole frame: the step runs first, and the drawer then reads the scene as the step left it.
  // The frame is kept in the fixture because the tests look at its quads afterwards.
  void Draw() {
    runtime.Step(0.02);
    builder.Begin(800, 600, Color::Black());
    drawer.Draw(runtime, builder);
    builder.Finish(frame);
    backend.Draw(frame);
  }

  // The quads of the last frame's batch on `layer`.
  std::vector<DrawQuad> QuadsOn(int layer) const {
    // The first batch on the layer wins; a second one with another atlas would not be seen here.
    for (const DrawBatch& batch : frame.batches)
      if (batch.layer == layer)
        return {frame.quads.begin() + static_cast<std::ptrdiff_t>(batch.first),
                frame.quads.begin() + static_cast<std::ptrdiff_t>(batch.first + batch.count)};
    return {};
  }
  // Counts the lines rather than just finding one, so a test can tell a message given once from
  // one repeated each frame.
  int LinesWith(const std::string& part) const {
    return static_cast<int>(std::count_if(
        log.begin(), log.end(), [&](const std::string& line) { return line.find(part) != line.npos; }));
  }

  Runtime runtime;
  std::vector<std::string> log;
  HeadlessBackend backend;
  // The drawer is built with the backend, so the backend must stay declared above it: members are
  // constructed in the order of declaration.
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
  // Sorting order 5 still lands on layer Ui + 1 below: canvases are ranked by their order, and the
  // number itself is not added to the layer.
  SceneObject& menu = MakeCanvas("Menu", 5);
  MakeRect(menu, "Panel", {0, 0}, {800, 600}).AddComponent<Image>();
  Draw();

  ASSERT_EQ(backend.LastFrame().size(), 2u) << "one draw per canvas";
  EXPECT_EQ(backend.LastFrame()[0].layer, RenderLayer::Ui);
  EXPECT_EQ(backend.LastFrame()[1].layer, RenderLayer::Ui + 1) << "the menu sorts above the HUD";
  EXPECT_EQ(backend.LastFrame()[0].quads, 1u + 5u) << "the bar and the five inked letters of 'Room 3'";
  const DrawQuad& filled = frame.quads[0];
  EXPECT_FLOAT_EQ(filled.corners[1].position.x - filled.corners[0].position.x, 50) << "a quarter of the bar";
  // The bar starts at x 10 and its filled part is 200 * 0.25 = 50 wide, so the centre is 10 + 25.
  // The fill cuts the quad short and leaves its start in place.
  EXPECT_FLOAT_EQ(filled.Center().x, 35);
  EXPECT_EQ(filled.color.r, 1);
  EXPECT_EQ(drawer.Fonts().GlyphCount(), 4u) << "R, o, m and 3 (o once; the blank has no ink)";
  EXPECT_GE(backend.AtlasUpdates(), 1u) << "the new glyphs went up to the texture";

  // Compared with the count so far rather than a fixed number, since the first frame may take more
  // than one upload.
  std::size_t updates = backend.AtlasUpdates();
  Draw();
  EXPECT_EQ(backend.AtlasUpdates(), updates) << "nothing new to rasterise, nothing to upload";
  // An inactive canvas adds no draw at all, which leaves only the menu's panel.
  hud.SetActive(false);
  Draw();
  ASSERT_EQ(backend.LastFrame().size(), 1u);
  EXPECT_EQ(backend.LastFrame()[0].quads, 1u);
}

TEST_F(UiDrawing, ImagesDrawTheirSpriteFromTheCanvasAtlasAndAnUnknownOneAsARectangle) {
  SceneObject& hud = MakeCanvas("Hud", 0);
  auto* knob = MakeRect(hud, "Knob", {0, 0}, {64, 64}).AddComponent<Image>();
  knob->sprite = "ui/stick_knob.png";
  auto* odd = MakeRect(hud, "Odd", {100, 0}, {64, 64}).AddComponent<Image>();
  odd->sprite = "ui/nothing.png";
  Draw();
  // The second frame gives a repeated complaint about the unknown sprite the chance to appear.
  Draw();
  ASSERT_EQ(backend.LastFrame().size(), 1u) << "sprites share the canvas's one draw";
  std::optional<UvRect> sprite = drawer.Fonts().Sprite("ui/stick_knob.png");
  ASSERT_TRUE(sprite);
  // Corner 3 must carry (u0, v0). Swapped with corner 0, on the same side of the quad, the picture
  // would stand on its head.
  EXPECT_FLOAT_EQ(frame.quads[0].corners[3].uv.x, sprite->u0);
  EXPECT_FLOAT_EQ(frame.quads[0].corners[3].uv.y, sprite->v0);
  // Plain rectangles take their texture coordinates from a white spot in the same atlas, so they
  // need no texture change and stay in the canvas's one draw.
  UvRect white = drawer.Fonts().White();
  EXPECT_FLOAT_EQ(frame.quads[1].corners[0].uv.x, white.u0);
  EXPECT_EQ(LinesWith("no sprite 'ui/nothing.png'"), 1) << "said once, not every frame";
}

TEST_F(UiDrawing, ACanvasInTheWorldIsPlacedThroughTheUisProjector) {
  // A camera 10 units behind the origin looking along +z, straight at the canvas.
  CameraView camera;
  camera.position = {0, 0, -10};
  // The test keeps its own pointer to the projector so that it can move the camera between the two
  // frames.
  auto projector = std::make_shared<CameraProjector>(camera, Vector2{800, 600});
  Ui(runtime).SetProjector(projector);
  SceneObject& world = MakeCanvas("HealthBars", 0);
  world.GetComponent<Canvas>()->renderMode = Canvas::RenderMode::WorldSpace;
  // In world units now: the canvas is 2 by 2 around (3, 0, 0).
  world.GetComponent<RectTransform>()->sizeDelta = {2, 2};
  world.GetTransform().SetPosition({3, 0, 0});
  auto& bar = MakeRect(world, "Bar", {0, 0}, {1, 1});
  auto* rect = bar.GetComponent<RectTransform>();
  // Replaces the corner anchors from MakeRect. The 1 by 1 bar now sits on the canvas's centre and
  // spans x 2.5 to 3.5 and y -0.5 to 0.5, so its corner 2 is the point (3.5, 0.5, 0) checked
  // below.
  rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
  bar.AddComponent<Image>();
  MakeRect(MakeCanvas("Hud", 0), "Panel", {0, 0}, {10, 10}).AddComponent<Image>();
  Draw();

  std::vector<DrawQuad> inWorld = QuadsOn(RenderLayer::WorldUi);
  ASSERT_EQ(inWorld.size(), 1u);
  Vector3 expected = WorldToScreenPoint(camera, {800, 600}, {3, 0, 0});
  EXPECT_NEAR(inWorld[0].Center().x, expected.x, 0.01f);
  EXPECT_NEAR(inWorld[0].Center().y, expected.y, 0.01f);
  Vector3 corner = WorldToScreenPoint(camera, {800, 600}, {3.5f, 0.5f, 0});
  EXPECT_NEAR(inWorld[0].corners[2].position.x, corner.x, 0.01f);
  EXPECT_EQ(QuadsOn(RenderLayer::Ui).size(), 1u) << "the screen's canvas draws above, as before";

  // The camera still looks along +z, so a canvas at z 0 lies behind it. It must give no quads,
  // where a plain perspective division would mirror it onto the screen.
  projector->camera.position = {0, 0, 10};  // now the canvas is behind the camera
  Draw();
  EXPECT_TRUE(QuadsOn(RenderLayer::WorldUi).empty());
}

TEST_F(UiDrawing, TheColourBlindPaletteSwapsTheColoursItNamesAndKeepsTheRest) {
  SceneObject& hud = MakeCanvas("Hud", 0);
  auto* health = MakeRect(hud, "Health", {0, 0}, {10, 10}).AddComponent<Image>();
  bool ok = false;
  health->color = Color::FromHex("#4CAF50", &ok);
  // An alpha other than 1 shows that the swap replaces red, green and blue only.
  health->color.a = 0.5f;
  auto* other = MakeRect(hud, "Other", {20, 0}, {10, 10}).AddComponent<Image>();
  other->color = Color::FromHex("#123456", &ok);
  Draw();
  // The green of #4CAF50 is 0xAF, which is 175. This frame comes before the switch and shows the
  // colour unswapped.
  EXPECT_NEAR(frame.quads[0].color.g, 175 / 255.0f, 0.001f);

  // Turned on between two frames: the next Draw must follow it without loading the drawer again.
  Rendering(runtime).colourBlind = true;
  Draw();
  Color swapped = Color::FromHex("#0072B2", &ok);
  EXPECT_NEAR(frame.quads[0].color.r, swapped.r, 0.001f);
  EXPECT_NEAR(frame.quads[0].color.b, swapped.b, 0.001f);
  EXPECT_FLOAT_EQ(frame.quads[0].color.a, 0.5f) << "the element keeps its own alpha";
  EXPECT_NEAR(frame.quads[1].color.b, 0x56 / 255.0f, 0.001f) << "a colour the palette does not name stays";
}

TEST_F(UiDrawing, AMissingUiAtlasOrPaletteIsNamedAndTheUiDrawsOn) {
  std::filesystem::path root = std::filesystem::temp_directory_path() / "tamo_uidrawer_missing";
  std::filesystem::create_directories(root / "art");
  // Valid JSON, but "#12" is too short for a colour. No ui.json is written, so Load meets two
  // different failures.
  std::ofstream(root / "art" / "palette.json") << "{\"ui\": [[\"#12\", \"#000000\"]]}";
  UiDrawer other(backend);
  std::string error;
  // Load must not stop at the first failure: the one error string names both files.
  EXPECT_FALSE(other.Load(root, error));
  EXPECT_NE(error.find((root / "art" / "ui.json").string()), std::string::npos) << error;
  EXPECT_NE(error.find((root / "art" / "palette.json").string() + ": not a palette"), std::string::npos)
      << error;
  auto* image = MakeRect(MakeCanvas("Hud", 0), "Knob", {0, 0}, {10, 10}).AddComponent<Image>();
  image->sprite = "ui/stick_knob.png";
  // The steps of Draw written out, because that helper uses the fixture's own drawer and this test
  // needs the one whose Load failed.
  runtime.Step(0.02);
  builder.Begin(800, 600, Color::Black());
  other.Draw(runtime, builder);
  builder.Finish(frame);
  ASSERT_EQ(frame.quads.size(), 1u) << "drawn as a plain rectangle";
  // The sprite is unknown without an atlas, so the image falls back to the white spot, which is
  // there even after a failed Load.
  EXPECT_FLOAT_EQ(frame.quads[0].corners[0].uv.x, other.Fonts().White().u0);
  std::filesystem::remove_all(root);
}

// stb_truetype reads whatever tables a file claims to have: these must be refused, with the
// file named, before it does, and the rest of the canvas draws.
TEST_F(UiDrawing, ADamagedFontIsNamedWithItsPathAndTheRestDraws) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "tamo_uidrawer_font";
  std::filesystem::create_directories(folder);
  std::ifstream good(std::string(FontLibrary::SystemFolder) + "/DejaVuSans.ttf", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(good)), std::istreambuf_iterator<char>());
  // Also stops the test when the system has no such font, as the stream then yields no bytes.
  ASSERT_GT(bytes.size(), 1000u);
  // Each name is both the file's stem and the font a label asks for. The directory of 4096 tables
  // would need 12 + 16 * 4096 = 65548 bytes, but the file has 26. The halved file keeps a sound
  // directory whose later tables lie past its end.
  const std::pair<const char*, std::string> damaged[] = {
      {"Short", "not a font"},
      {"Directory", std::string("\0\1\0\0\x10\0", 6) + std::string(20, '\0')},  // 4096 tables
      {"Halved", bytes.substr(0, bytes.size() / 2)},
  };
  Ui(runtime).Fonts().SetFolders({folder});
  SceneObject& hud = MakeCanvas("Hud", 0);
  float y = 0;
  for (const auto& [name, content] : damaged) {
    std::ofstream(folder / (std::string(name) + ".ttf"), std::ios::binary) << content;
    // The labels land at y 40, 80 and 120, clear of the bar at the bottom.
    auto* label = MakeRect(hud, name, {0, y += 40}, {300, 40}).AddComponent<Text>();
    label->text = "Hi";
    label->font = name;
  }
  MakeRect(hud, "Bar", {0, 0}, {100, 10}).AddComponent<Image>();
  Draw();
  for (const auto& [name, content] : damaged)
    EXPECT_EQ(LinesWith((folder / (std::string(name) + ".ttf")).string()), 1) << name;
  ASSERT_EQ(backend.LastFrame().size(), 1u);
  // The three labels give no quads, and their failure does not stop the image that comes after
  // them in the same canvas.
  EXPECT_EQ(backend.LastFrame()[0].quads, 1u) << "the bar still draws";
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tamo::engine
