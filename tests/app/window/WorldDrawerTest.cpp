#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/GameDevice.h"
#include "app/WorldDrawer.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"

namespace tamo::app {
namespace {

namespace RenderLayer = engine::RenderLayer;

// The first authored room without a network: its walls, and characters and bullets cloned
// from the game's templates, drawn through the headless back end.
class WorldDrawing : public ::testing::Test {
 protected:
  WorldDrawing() : device(MakeOptions(), {}, {}) {}
  static Options MakeOptions() {
    Options options;
    options.headless = true;
    options.scene = "Room01_Start";
    options.seed = 1;
    options.content = TAMO_SOURCE_DIR "/content";
    return options;
  }
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(world.Load(device.options().content, backend, error)) << error;
    ASSERT_TRUE(device.Begin(error)) << error;
    // The room loads over a frame or two; what is cloned before would go with the old scene.
    for (int i = 0; i < 10 && device.runtime().Scenes().ActiveSceneName() != "Room01_Start"; ++i) Step();
    ASSERT_EQ(device.runtime().Scenes().ActiveSceneName(), "Room01_Start");
  }
  void Step() {
    device.Step(1.0 / 60);
    world.RecordStep(device.runtime());
  }
  engine::SceneObject* Clone(const std::string& address, engine::Vector3 at) {
    engine::Runtime::Scope scope(device.runtime());
    engine::SceneObject* object = device.runtime().Content().Instantiate(address);
    if (object) object->GetTransform().SetPosition(at);
    return object;
  }
  std::vector<engine::HeadlessBackend::DrawCall> Draw(float alpha) {
    builder.Begin(1280, 720, engine::Color::Black());
    world.Draw(device.runtime(), alpha, {{}, 24, {1280, 720}}, builder);
    builder.Finish(frame);
    backend.Draw(frame);
    return backend.LastFrame();
  }

  // Where the last frame drew its first character.
  float CharacterX() const {
    auto characters =
        std::find_if(frame.batches.begin(), frame.batches.end(),
                     [](const engine::DrawBatch& b) { return b.layer == RenderLayer::Characters; });
    return characters == frame.batches.end() ? -1 : frame.quads[characters->first].center.x;
  }

  GameDevice device;
  engine::HeadlessBackend backend;
  WorldDrawer world;
  engine::FrameBuilder builder;
  engine::Frame frame;
};

TEST_F(WorldDrawing, EachLayerIsOneDrawAndMovingThingsAreDrawnBetweenSteps) {
  engine::SceneObject* grunt = Clone("templates/Enemy_Grunt", {2, 0, 2});
  ASSERT_TRUE(grunt);
  for (int i = 0; i < 50; ++i)
    ASSERT_TRUE(Clone("templates/EnemyBullet", {static_cast<float>(i) * 0.1f, 0, -3}));
  Step();
  grunt->GetTransform().SetPosition({4, 0, 2});
  Step();
  std::vector<engine::HeadlessBackend::DrawCall> calls = Draw(0.5f);
  std::map<int, std::size_t> perLayer;
  for (const auto& call : calls) {
    EXPECT_EQ(call.atlas, world.Atlas());
    EXPECT_EQ(perLayer.count(call.layer), 0u) << "one draw for layer " << call.layer;
    perLayer[call.layer] = call.quads;
  }
  EXPECT_EQ(perLayer[RenderLayer::Floor], 1u);
  EXPECT_GE(perLayer[RenderLayer::Walls], 6u) << "the room's walls and covers";
  EXPECT_EQ(perLayer[RenderLayer::Characters], 1u);
  EXPECT_EQ(perLayer[RenderLayer::Bullets], 50u);

  // Halfway between x 2 and x 4, at 30 pixels a unit from the screen's middle.
  EXPECT_NEAR(CharacterX(), 640 + 3 * 30, 1.0f);
  Draw(1);
  EXPECT_NEAR(CharacterX(), 640 + 4 * 30, 1.0f);
}

TEST_F(WorldDrawing, AMissingAtlasIsNamedWithItsPath) {
  WorldDrawer other;
  std::string error;
  EXPECT_FALSE(other.Load("/nonexistent/content", backend, error));
  EXPECT_NE(error.find("/nonexistent/content/art/sprites.json"), std::string::npos) << error;
}

}  // namespace
}  // namespace tamo::app
