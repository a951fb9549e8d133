/*
 * Feeds quads to a FrameBuilder in mixed order and checks how it groups them into batches, one for
 * each pair of layer and atlas. Control runs Begin, Add, Finish into a Frame, then Draw on a
 * headless backend that records its draw calls instead of showing them. The calls tell the
 * grouping, the frame itself the order of the quads.
 */
#include <gtest/gtest.h>

#include "engine/render/FrameBuilder.h"
#include "engine/render/HeadlessBackend.h"

namespace tamo::engine {
namespace {

SpriteQuad At(float x) { return {{x, 0}, {1, 1}, 0, {}, Color::White()}; }

using Calls = std::vector<std::tuple<int, AtlasId, std::size_t>>;

// Turned into tuples so that a whole frame compares with one EXPECT_EQ, order included.
Calls CallsOf(const HeadlessBackend& backend) {
  Calls calls;
  for (const auto& call : backend.LastFrame()) calls.emplace_back(call.layer, call.atlas, call.quads);
  return calls;
}

TEST(FrameBuilder, OneDrawPerAtlasAndLayerInLayerOrder) {
  HeadlessBackend backend;
  AtlasId sprites = backend.CreateAtlas({64, 64, std::vector<std::uint8_t>(64 * 64 * 4)});
  AtlasId fonts = backend.CreateAtlas({32, 32, std::vector<std::uint8_t>(32 * 32 * 4)});
  FrameBuilder builder;
  Frame frame;
  builder.Begin(800, 600, Color::Black());
  // Interleaved as a scene walk adds them: bullets, enemies and the UI mixed.
  for (int i = 0; i < 3000; ++i) {
    builder.Add(RenderLayer::Bullets, sprites, At(static_cast<float>(i)));
    builder.Add(RenderLayer::Characters, sprites, At(static_cast<float>(i)));
    if (i % 10 == 0) builder.Add(RenderLayer::Ui, fonts, At(static_cast<float>(i)));
  }
  // The same layer with another atlas needs a batch of its own, even for a single quad added last.
  builder.Add(RenderLayer::Bullets, fonts, At(-1));
  builder.Finish(frame);
  backend.Draw(frame);
  EXPECT_EQ(CallsOf(backend), (Calls{{RenderLayer::Characters, sprites, 3000},
                                     {RenderLayer::Bullets, sprites, 3000},
                                     {RenderLayer::Bullets, fonts, 1},
                                     {RenderLayer::Ui, fonts, 300}}));
  // Within a batch the quads keep the order they came in: later lies on top.
  const DrawBatch& bullets = frame.batches[1];
  EXPECT_EQ(frame.quads[bullets.first].Center().x, 0);
  EXPECT_EQ(frame.quads[bullets.first + bullets.count - 1].Center().x, 2999);
  // 3000 bullets, 3000 characters, 300 for the UI (each tenth i) and the one extra bullet.
  EXPECT_EQ(frame.quads.size(), 6301u);
}

TEST(FrameBuilder, ANewFrameStartsEmptyAndTheScreenIsNeverBelowOnePixel) {
  HeadlessBackend backend;
  FrameBuilder builder;
  Frame frame;
  builder.Begin(640, 480, Color::Black());
  builder.Add(RenderLayer::Floor, 1, At(0));
  builder.Finish(frame);
  // Builder and frame are both reused, so a floor quad left in either would show up below.
  builder.Begin(0, -5, Color::White());  // a window resized to nothing
  builder.Finish(frame);
  backend.Draw(frame);
  EXPECT_EQ(frame.width, 1);
  EXPECT_EQ(frame.height, 1);
  EXPECT_TRUE(frame.quads.empty());
  EXPECT_TRUE(backend.LastFrame().empty());
  // The first frame was finished but never drawn, so it does not count.
  EXPECT_EQ(backend.FramesDrawn(), 1u);
}

}  // namespace
}  // namespace tamo::engine
