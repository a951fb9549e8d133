/*
 * Checks how the world of a running device becomes draw calls, with a back end that records them
 * in place of a window. Each test clones templates into the loaded start room, steps the device so
 * their positions are recorded, then draws and reads the result two ways: as draw calls from the
 * back end and as quads from the frame the fixture keeps. Draw must come before QuadsOn,
 * CharacterX or a look at the atlas in use, since these report on the last draw. Positions are
 * checked by arithmetic: the plain view from above shows 24 units over 720 pixels, so 30 pixels a
 * unit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "app/GameDevice.h"
#include "app/WorldDrawer.h"
#include "engine/animation/ParticleSystem.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/ecs/World.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderOptions.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/UiSystem.h"
#include "game/player/CameraController.h"
#include "game/player/CameraLens.h"
#include "game/player/CameraShake.h"
#include "game/projectiles/SpriteDecal.h"
#include "game/settings/PreferencesKeys.h"

namespace tamo::app {
namespace {

namespace RenderLayer = engine::RenderLayer;

// The first authored room without a network: its walls, and characters and bullets cloned
// from the game's templates, drawn through the headless back end.
class WorldDrawing : public ::testing::Test {
 protected:
  // The device gets its options here, in the initialiser list, so MakeOptions is static: it runs
  // before any member exists. Nothing is loaded yet; that waits for SetUp, where a failure can be
  // asserted.
  WorldDrawing() : device(MakeOptions(), {}, {}) {}
  static Options MakeOptions() {
    Options options;
    options.headless = true;
    options.scene = "Room01_Start";
    options.seed = 1;
    options.content = TAMO_SOURCE_DIR "/content";
    return options;
  }
  // The sprites go to the back end first, then the device starts. A failed assertion here ends
  // SetUp, and the test's body is then not run.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(world.Load(device.options().content, backend, error)) << error;
    ASSERT_TRUE(device.Begin(error)) << error;
    // The room loads over a frame or two; what is cloned before would go with the old scene.
    for (int i = 0; i < 10 && device.runtime().Scenes().ActiveSceneName() != "Room01_Start"; ++i) Step();
    // The loop above gives up after ten steps, so the scene is checked again: a room that never
    // came fails here and not as a puzzling count of quads later.
    ASSERT_EQ(device.runtime().Scenes().ActiveSceneName(), "Room01_Start");
  }
  // RecordStep has to follow every device step, as it gives the drawer the positions Draw blends
  // between. Stepping the device alone would leave the drawer with old ones.
  void Step() {
    device.Step(1.0 / 60);
    world.RecordStep(device.runtime());
  }
  // Makes an object from a template inside the runtime's scope and places it. Gives null when the
  // template cannot be made, so callers assert on the result. The object counts as drawn from a
  // recorded position only after a Step.
  engine::SceneObject* Clone(const std::string& address, engine::Vector3 at) {
    engine::Runtime::Scope scope(device.runtime());
    engine::SceneObject* object = device.runtime().Content().Instantiate(address);
    if (object) object->GetTransform().SetPosition(at);
    return object;
  }
  // Looks straight down at the world's origin, which lands on pixel (640, 360). With 24 units over
  // 720 pixels, world x 3 is drawn at 640 + 3 * 30 = 730.
  std::vector<engine::HeadlessBackend::DrawCall> Draw(float alpha) {
    return Draw(alpha, engine::WorldView(engine::TopDownView{{}, 24, {1280, 720}}));
  }
  // Builds a whole frame for the view's own screen size and hands it to the back end. The calls
  // are returned, while the quads stay in `frame` for QuadsOn until the next draw replaces them.
  std::vector<engine::HeadlessBackend::DrawCall> Draw(float alpha, const engine::WorldView& view) {
    builder.Begin(static_cast<int>(view.Screen().x), static_cast<int>(view.Screen().y),
                  engine::Color::Black());
    world.Draw(device.runtime(), alpha, view, builder);
    builder.Finish(frame);
    backend.Draw(frame);
    return backend.LastFrame();
  }

  // The quads the last frame drew on `layer`.
  std::vector<engine::DrawQuad> QuadsOn(int layer) const {
    // Takes the first batch of the layer and no later one, which is enough as long as a layer is a
    // single batch; the first test holds the drawer to that. A layer that was not drawn gives an
    // empty list.
    for (const engine::DrawBatch& batch : frame.batches)
      if (batch.layer == layer)
        return {frame.quads.begin() + static_cast<std::ptrdiff_t>(batch.first),
                frame.quads.begin() + static_cast<std::ptrdiff_t>(batch.first + batch.count)};
    return {};
  }
  // Where the last frame drew its first character.
  float CharacterX() const {
    // The -1 for no character lies far from the positions the tests expect, so a missing character
    // fails the comparison.
    std::vector<engine::DrawQuad> characters = QuadsOn(RenderLayer::Characters);
    return characters.empty() ? -1 : characters[0].Center().x;
  }

  // Members are destroyed in reverse order, so the back end outlives the drawer that loaded its
  // atlases into it, and the device outlives them both.
  GameDevice device;
  engine::HeadlessBackend backend;
  WorldDrawer world;
  engine::FrameBuilder builder;
  engine::Frame frame;
};

// Uses fifty bullets so that a draw for each object would show at once as repeated layers, and
// moves one enemy between two steps to see where it is drawn in between.
TEST_F(WorldDrawing, EachLayerIsOneDrawAndMovingThingsAreDrawnBetweenSteps) {
  engine::SceneObject* grunt = Clone("templates/Enemy_Grunt", {2, 0, 2});
  ASSERT_TRUE(grunt);
  for (int i = 0; i < 50; ++i)
    ASSERT_TRUE(Clone("templates/EnemyBullet", {static_cast<float>(i) * 0.1f, 0, -3}));
  // This step records the grunt at x 2 and the next one at x 4. Without the first there would be
  // no earlier position to blend from.
  Step();
  grunt->GetTransform().SetPosition({4, 0, 2});
  Step();
  std::vector<engine::HeadlessBackend::DrawCall> calls = Draw(0.5f);
  std::map<int, std::size_t> perLayer;
  for (const auto& call : calls) {
    EXPECT_EQ(call.atlas, world.Atlas());
    // The count is looked up before the layer is stored, so a second call for the same layer finds
    // the first and fails.
    EXPECT_EQ(perLayer.count(call.layer), 0u) << "one draw for layer " << call.layer;
    perLayer[call.layer] = call.quads;
  }
  EXPECT_EQ(perLayer[RenderLayer::Floor], 1u);
  EXPECT_GE(perLayer[RenderLayer::Walls], 6u) << "the room's walls and covers";
  EXPECT_EQ(perLayer[RenderLayer::Characters], 1u);
  EXPECT_EQ(perLayer[RenderLayer::Bullets], 50u);

  // Halfway between x 2 and x 4, at 30 pixels a unit from the screen's middle.
  EXPECT_NEAR(CharacterX(), 640 + 3 * 30, 1.0f);
  // With alpha 1 the newest recorded position is used whole: x 4, so 640 + 120 = 760. No step lies
  // between the two draws, so only alpha moves the grunt.
  Draw(1);
  EXPECT_NEAR(CharacterX(), 640 + 4 * 30, 1.0f);
}

// Without the rig the room is seen from above; with it, through its lens: tilted, so what is
// further up the room is higher on the screen and smaller, nearer with a shorter zoom, and
// shaken when it shakes.
TEST_F(WorldDrawing, TheWorldIsDrawnThroughTheRigsLensWhenThereIsOne) {
  engine::Runtime& runtime = device.runtime();
  ASSERT_TRUE(Clone("templates/Enemy_Grunt", {0, 0, 0}));
  // Same template and same x as the first grunt, only 6 units further up the room, so a difference
  // in drawn width comes from the lens alone.
  ASSERT_TRUE(Clone("templates/Enemy_Grunt", {0, 0, 6}));
  Step();
  const engine::Vector2 screen{1280, 720};
  const engine::TopDownView above{{}, 24, screen};
  // CameraView gives back the view passed in when there is no rig. It also points the UI's
  // projector at the same view, which is why the next check finds world x 2 at 640 + 60 = 700.
  engine::WorldView fallback = CameraView(runtime, screen, above);
  EXPECT_TRUE(fallback.Camera().orthographic) << "no rig: the view from above";
  EXPECT_NEAR(engine::Ui(runtime).Projector().WorldToScreenPoint({2, 0, 1}).x, 640 + 2 * 30, 0.01f)
      << "the UI's world elements follow the same view";

  ASSERT_TRUE(Clone("templates/CameraRig", {}));
  Step();
  Step();
  CameraControllerBase* rig = CameraControllerBase::Instance(runtime);
  ASSERT_TRUE(rig && rig->MyCamera);
  engine::WorldView lens = CameraView(runtime, screen, above);
  EXPECT_FALSE(lens.Camera().orthographic);
  EXPECT_EQ(lens.Camera().position, rig->MyCamera->Owner().GetTransform().Position());
  Draw(1, lens);
  std::vector<engine::DrawQuad> grunts = QuadsOn(RenderLayer::Characters);
  ASSERT_EQ(grunts.size(), 2u);
  // Screen y grows upwards here (world z -1 is at 330 in the view from above, below the middle's
  // 360), so the ascending sort puts the grunt at z 0 first and the one at z 6 second.
  std::sort(grunts.begin(), grunts.end(),
            [](const engine::DrawQuad& a, const engine::DrawQuad& b) { return a.Center().y < b.Center().y; });
  auto width = [](const engine::DrawQuad& q) { return q.corners[1].position.x - q.corners[0].position.x; };
  EXPECT_GT(width(grunts[0]), width(grunts[1]) * 1.1f) << "the one further up the room is further away";
  const float nearWidth = width(grunts[0]);

  // ApplySettings carries the new distance to the camera at once: the next view is taken without a
  // step, and the grunts themselves have not moved.
  rig->cameraSettings.zoomDistance = 8;
  rig->ApplySettings();
  Draw(1, CameraView(runtime, screen, above));
  std::vector<engine::DrawQuad> closer = QuadsOn(RenderLayer::Characters);
  // Starts at 0, so if no grunt is drawn any more the comparison below fails.
  float widest = 0;
  for (const engine::DrawQuad& q : closer) widest = std::max(widest, width(q));
  EXPECT_GT(widest, nearWidth * 1.5f) << "half the zoom distance, twice the size";

  // Both positions come from the same unchanged settings, so their difference is the shake's. It
  // may be at most the 0.5 passed to Shake, with a thousandth to spare for rounding.
  engine::Vector3 still = CameraView(runtime, screen, above).Camera().position;
  CameraShake::Shake(runtime, 1, 0.5f);
  Step();
  engine::Vector3 shaken = CameraView(runtime, screen, above).Camera().position;
  EXPECT_GT((shaken - still).Magnitude(), 0.0f) << "the shake moves the view";
  EXPECT_LE((shaken - still).Magnitude(), 0.5f + 1e-3f);
}

// Swarm enemies and the other kinds get sprites of their own; decals draw their material's
// splat; a playing particle system throws sparks for its duration and then none.
TEST_F(WorldDrawing, SwarmsDecalsAndParticlesAreDrawn) {
  engine::Runtime& runtime = device.runtime();
  ASSERT_TRUE(Clone("templates/Enemy_Swarm", {1, 0, 1}));
  {
    // The decal is a bare entity with a component and no scene object, so Clone cannot make it and
    // the scope is opened by hand.
    engine::Runtime::Scope scope(runtime);
    engine::Entity decal = runtime.Ecs().CreateEntity();
    runtime.Ecs().Add<SpriteDecal>(decal, SpriteDecal{"decals/quad", "decals/splat2", {-2, 0.02f, 0}, {}, 2});
  }
  engine::SceneObject* sparks = runtime.CreateObject("Sparks");
  sparks->GetTransform().SetPosition({3, 0, -1});
  auto* system = sparks->AddComponent<engine::ParticleSystem>();
  system->duration = 0.5f;
  Step();
  // Playing starts after the object has been through a step, and two more steps follow, so the
  // sparks are 2/60 of a second into their half second when drawn: already moving, not yet gone.
  system->Play();
  Step();
  Step();
  Draw(1);

  EXPECT_EQ(QuadsOn(RenderLayer::Characters).size(), 1u) << "the swarm enemy";
  std::vector<engine::DrawQuad> decals = QuadsOn(RenderLayer::Decals);
  ASSERT_EQ(decals.size(), 1u);
  std::string error;
  // The atlas description is read a second time, apart from the drawer, so the expected corner of
  // the splat comes from the content and not from the code under test.
  std::optional<engine::SpriteAtlas> atlas =
      engine::LoadSpriteAtlas(TAMO_SOURCE_DIR "/content/art/sprites.json", error);
  ASSERT_TRUE(atlas) << error;
  std::optional<engine::UvRect> splat = atlas->Uv("decals/splat2");
  ASSERT_TRUE(splat);
  EXPECT_FLOAT_EQ(decals[0].corners[0].uv.x, splat->u0);
  EXPECT_NEAR(decals[0].corners[1].position.x - decals[0].corners[0].position.x, 2 * 30, 0.5f)
      << "the unit quad at scale 2";

  std::vector<engine::DrawQuad> effects = QuadsOn(RenderLayer::Effects);
  ASSERT_EQ(effects.size(), static_cast<std::size_t>(engine::ParticleBurst::Sparks));
  for (const engine::DrawQuad& spark : effects) {
    // The system stands at x 3, z -1, which the view from above puts at (730, 330). The limit
    // below is 4 * 0.5 * 30 = 60 pixels, or 2 units.
    engine::Vector2 from{640 + 3 * 30, 360 - 30};
    float distance = (spark.Center() - from).Magnitude();
    EXPECT_GT(distance, 0.5f) << "thrown out from where it plays";
    EXPECT_LT(distance, 4 * 0.5f * 30) << "no further than its speed carries it";
    EXPECT_LT(spark.color.a, 1.0f);
  }
  // Forty steps are two thirds of a second, past the system's duration of half a second even
  // without the two steps already taken.
  for (int i = 0; i < 40; ++i) Step();
  Draw(1);
  EXPECT_TRUE(QuadsOn(RenderLayer::Effects).empty()) << "past its duration";
}

// The colour-blind switch in the preferences is read every frame: the world draws from the
// second atlas and the UI is told to swap its colours.
TEST_F(WorldDrawing, TheColourBlindPaletteIsReadLive) {
  engine::Runtime& runtime = device.runtime();
  // An empty warning means the second atlas was loaded too. Without it the drawer would keep the
  // usual sprites and the switch below could not be seen.
  ASSERT_TRUE(world.Warning().empty()) << world.Warning();
  Draw(1);
  // Read after a draw, since drawing is what picks the atlas. No Step follows any of the writes
  // below, so the change can only come from Draw reading the preference itself.
  const engine::AtlasId usual = world.Atlas();
  EXPECT_FALSE(engine::Rendering(runtime).colourBlind);
  WriteBool(runtime.Prefs(), PreferencesKeys::ColourBlindPalette, true);
  std::vector<engine::HeadlessBackend::DrawCall> calls = Draw(1);
  EXPECT_NE(world.Atlas(), usual);
  EXPECT_TRUE(engine::Rendering(runtime).colourBlind);
  ASSERT_FALSE(calls.empty());
  for (const auto& call : calls) EXPECT_EQ(call.atlas, world.Atlas());
  WriteBool(runtime.Prefs(), PreferencesKeys::ColourBlindPalette, false);
  Draw(1);
  EXPECT_EQ(world.Atlas(), usual);
}

// A window resized to nothing still draws, with finite corners.
TEST_F(WorldDrawing, AScreenOfNothingOrOnePixelDraws) {
  ASSERT_TRUE(Clone("templates/Enemy_Grunt", {0, 0, 0}));
  Step();
  for (engine::Vector2 screen : {engine::Vector2{0, 0}, engine::Vector2{1, 1}, engine::Vector2{-5, 3}}) {
    engine::WorldView view = CameraView(device.runtime(), screen, {{}, 24, screen});
    Draw(1, view);
    // Sizes of 0, 1 and -5 all end as a width of 1. The height is not compared because the last
    // screen is 3 high.
    EXPECT_EQ(frame.width, 1);
    for (const engine::DrawQuad& quad : frame.quads)
      for (const engine::QuadCorner& corner : quad.corners)
        EXPECT_TRUE(std::isfinite(corner.position.x) && std::isfinite(corner.position.y));
  }
}

// Tells two failures apart: without the usual atlas Load fails and names the path, while without
// the colour-blind one it succeeds, leaves a warning and draws with the usual sprites.
TEST_F(WorldDrawing, AMissingAtlasIsNamedWithItsPathAndAMissingTwinLeavesTheUsualSprites) {
  WorldDrawer other;
  std::string error;
  EXPECT_FALSE(other.Load("/nonexistent/content", backend, error));
  EXPECT_NE(error.find("/nonexistent/content/art/sprites.json"), std::string::npos) << error;

  std::filesystem::path root = std::filesystem::temp_directory_path() / "tamo_worlddrawer_twin";
  std::filesystem::create_directories(root / "art");
  // Only the usual pair is copied, which is what makes the twin missing. Overwriting matters
  // because an assertion that fails below leaves the folder behind for the next run.
  for (const char* file : {"sprites.json", "sprites.png"})
    std::filesystem::copy_file(std::filesystem::path(TAMO_SOURCE_DIR "/content/art") / file,
                               root / "art" / file, std::filesystem::copy_options::overwrite_existing);
  WorldDrawer usualOnly;
  ASSERT_TRUE(usualOnly.Load(root, backend, error)) << error;
  EXPECT_NE(usualOnly.Warning().find((root / "art" / "sprites_colourblind.json").string()), std::string::npos)
      << usualOnly.Warning();
  std::vector<std::string> lines;
  device.runtime().Log().AddListener([&](const engine::LogEntry& entry) { lines.push_back(entry.text); });
  WriteBool(device.runtime().Prefs(), PreferencesKeys::ColourBlindPalette, true);
  // The fixture's Draw would use its own drawer, so the frame is built by hand. Two draws with the
  // switch on give the warning a chance to be logged twice; the count below allows one.
  builder.Begin(100, 100, engine::Color::Black());
  usualOnly.Draw(device.runtime(), 1, engine::WorldView(engine::TopDownView{{}, 24, {100, 100}}), builder);
  usualOnly.Draw(device.runtime(), 1, engine::WorldView(engine::TopDownView{{}, 24, {100, 100}}), builder);
  builder.Finish(frame);
  for (const engine::DrawBatch& batch : frame.batches) EXPECT_EQ(batch.atlas, usualOnly.Atlas());
  EXPECT_EQ(std::count(lines.begin(), lines.end(), usualOnly.Warning()), 1) << "said once";
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace tamo::app
