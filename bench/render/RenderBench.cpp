// A crowded frame: 5,000 bullets and 1,000 swarm enemies on screen, with the floor, walls
// and a HUD's worth of quads. Measured: the CPU time to build the frame (batching) and to
// submit it, and the draw calls it takes.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/platform/Window.h"
#include "engine/render/FrameBuilder.h"
#include "engine/render/GlBackend.h"
#include "engine/render/HeadlessBackend.h"

namespace {

using namespace tamo::engine;

constexpr int kBullets = 5000;
constexpr int kEnemies = 1000;
constexpr int kHudQuads = 400;  // labels' glyphs and bars

// Adds the scene as a world walk would: moving things in the order they are met.
void BuildScene(FrameBuilder& builder, AtlasId sprites, AtlasId ui, int frame) {
  builder.Begin(1280, 720, Color::Black());
  builder.Add(RenderLayer::Floor, sprites, {{640, 360}, {1200, 700}, 0, {}, Color::White()});
  for (int i = 0; i < 40; ++i)
    builder.Add(RenderLayer::Walls, sprites, {{32.0f * i, 20}, {30, 30}, 0, {}, Color::White()});
  float t = static_cast<float>(frame) * 0.016f;
  for (int i = 0; i < kEnemies; ++i) {
    float a = static_cast<float>(i) * 0.37f + t;
    builder.Add(RenderLayer::Characters, sprites,
                {{640 + 300 * std::cos(a), 360 + 300 * std::sin(a)}, {40, 40}, a, {}, Color::White()});
  }
  for (int i = 0; i < kBullets; ++i) {
    float a = static_cast<float>(i) * 0.11f + t;
    builder.Add(RenderLayer::Bullets, sprites,
                {{640 + 0.06f * static_cast<float>(i) * std::cos(a),
                  360 + 0.06f * static_cast<float>(i) * std::sin(a)},
                 {12, 24},
                 a,
                 {},
                 Color::White()});
  }
  for (int i = 0; i < kHudQuads; ++i)
    builder.Add(RenderLayer::Ui, ui,
                {{10.0f + static_cast<float>(i % 100) * 12, 700}, {10, 14}, 0, {}, Color::White()});
}

PixelImage Blank(int size) {
  return {size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size * size * 4), 255)};
}

void BM_BuildFrame(benchmark::State& state) {
  HeadlessBackend backend;
  AtlasId sprites = backend.CreateAtlas(Blank(256));
  AtlasId ui = backend.CreateAtlas(Blank(1024));
  FrameBuilder builder;
  Frame frame;
  int n = 0;
  for (auto _ : state) {
    BuildScene(builder, sprites, ui, n++);
    builder.Finish(frame);
    backend.Draw(frame);
    benchmark::DoNotOptimize(frame.quads.data());
  }
  state.counters["draw_calls"] = static_cast<double>(backend.LastFrame().size());
  state.counters["quads"] = static_cast<double>(frame.quads.size());
}
BENCHMARK(BM_BuildFrame)->Unit(benchmark::kMicrosecond);

// The OpenGL back end in a window (under Xvfb: Mesa's software GL). `finish` waits for the
// GPU, so the frame's whole cost shows; without it only the submission is timed.
struct GlWindow {
  std::unique_ptr<Window> window;
  std::unique_ptr<GlBackend> backend;
  std::string error;
  GlWindow() {
    window = Window::Open({"bench_render", 1280, 720, false}, error);
    if (window) backend = GlBackend::Create(error);
  }
};

GlWindow& Gl() {
  static GlWindow gl;
  return gl;
}

void RunGl(benchmark::State& state, bool empty, bool finish) {
  GlWindow& gl = Gl();
  if (!gl.backend) {
    state.SkipWithError(("no OpenGL window: " + gl.error).c_str());
    return;
  }
  AtlasId sprites = gl.backend->CreateAtlas(Blank(256));
  AtlasId ui = gl.backend->CreateAtlas(Blank(1024));
  FrameBuilder builder;
  Frame frame;
  int n = 0;
  for (auto _ : state) {
    if (empty) {
      builder.Begin(1280, 720, Color::Black());
    } else {
      BuildScene(builder, sprites, ui, n++);
    }
    builder.Finish(frame);
    gl.backend->Draw(frame);
    if (finish) glFinish();
  }
  state.counters["draw_calls"] = static_cast<double>(frame.batches.size());
}

void BM_GlSubmitFrame(benchmark::State& state) { RunGl(state, false, false); }
void BM_GlWholeFrame(benchmark::State& state) { RunGl(state, false, true); }
void BM_GlEmptyFrame(benchmark::State& state) { RunGl(state, true, true); }
BENCHMARK(BM_GlSubmitFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GlWholeFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_GlEmptyFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
