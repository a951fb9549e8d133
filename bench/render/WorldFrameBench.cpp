// The same crowd through the game's own objects: 1,000 swarm enemies and 5,000 bullets cloned
// from the game's templates into the first room, recorded after a step and drawn by the app's
// world drawer (type lookups, interpolation, projection, batching) into the headless back
// end: seen from above, and through the camera rig's tilted lens.
#include <benchmark/benchmark.h>

#include "app/GameDevice.h"
#include "app/WorldDrawer.h"
#include "engine/content/ContentLoader.h"
#include "engine/core/Runtime.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"

namespace {

using namespace tamo;

// Fills a headless game device with a fixed crowd, then times how long the world drawer takes to
// turn it into a frame. Build must succeed before anything is drawn: it loads the drawer, begins
// the device, waits for the room and clones the templates. The benchmark then records, draws,
// finishes and submits that one crowd on each iteration.
struct Crowd {
  app::GameDevice device{Options(), {}, {}};
  engine::HeadlessBackend backend;
  app::WorldDrawer world;
  std::string error;

  static app::Options Options() {
    app::Options options;
    options.headless = true;
    options.scene = "Room01_Start";
    options.seed = 1;
    options.content = TAMO_SOURCE_DIR "/content";
    return options;
  }
  bool Build() {
    // The drawer loads before the device begins; either failure stops the build, and both write
    // their reason to error.
    if (!world.Load(device.options().content, backend, error) || !device.Begin(error)) return false;
    engine::Runtime& runtime = device.runtime();
    // The scene may not be active straight after Begin, so up to ten frames are stepped until it
    // is.
    for (int i = 0; i < 10 && runtime.Scenes().ActiveSceneName() != "Room01_Start"; ++i)
      device.Step(1.0 / 60);
    engine::Runtime::Scope scope(runtime);
    for (int i = 0; i < 1000; ++i) {
      // Rows of 40: i = 999 is column 39, row 24, so x = 8.55 and z = 7.8.
      float x = static_cast<float>(i % 40) * 0.45f - 9, z = static_cast<float>(i / 40) * 0.7f - 9;
      if (!runtime.Content().Instantiate("templates/Enemy_Swarm", nullptr, engine::Vector3{x, 0, z}))
        return false;
    }
    for (int i = 0; i < 5000; ++i) {
      // Rows of 100, 50 deep: the last bullet lands at x = 9.31, z = 9.12.
      float x = static_cast<float>(i % 100) * 0.19f - 9.5f, z = static_cast<float>(i / 100) * 0.38f - 9.5f;
      if (!runtime.Content().Instantiate("templates/EnemyBullet", nullptr, engine::Vector3{x, 0, z}))
        return false;
    }
    if (!runtime.Content().Instantiate("templates/CameraRig")) return false;
    device.Step(1.0 / 60);
    return true;
  }
};

void BM_WorldFrame(benchmark::State& state) {
  Crowd crowd;
  if (!crowd.Build()) {
    state.SkipWithError(("the crowd could not be set up: " + crowd.error).c_str());
    return;
  }
  engine::FrameBuilder builder;
  engine::Frame frame;
  const engine::TopDownView above{{}, 24, {1280, 720}};
  const bool throughLens = state.range(0) != 0;
  for (auto _ : state) {
    // Nothing steps the device in this loop, so the recording is timed too but the game's own
    // frame is not.
    crowd.world.RecordStep(crowd.device.runtime());
    engine::WorldView view =
        throughLens ? app::CameraView(crowd.device.runtime(), above.screen, above) : engine::WorldView(above);
    builder.Begin(1280, 720, engine::Color::Black());
    crowd.world.Draw(crowd.device.runtime(), 0.5f, view, builder);
    builder.Finish(frame);
    crowd.backend.Draw(frame);
  }
  // Both counters describe the last frame drawn, not a sum over the iterations.
  state.counters["draw_calls"] = static_cast<double>(crowd.backend.LastFrame().size());
  state.counters["quads"] = static_cast<double>(frame.quads.size());
}
// Argument 0 draws from above, 1 through the camera's view.
BENCHMARK(BM_WorldFrame)->ArgName("lens")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
