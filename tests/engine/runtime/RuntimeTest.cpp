/*
 * Checks what a Runtime keeps to itself and how one step is arranged. Two instances are compared
 * for shared services, random draws, clocks, objects and quit requests, and the current runtime is
 * observed from inside an update. Further tests follow the scaled and unscaled clocks, the order
 * of the frame phases, and objects that survive the unloading of their scene.
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/platform/Platform.h"
#include "engine/scene/SceneManager.h"

using namespace tamo::engine;

namespace {

// A plain type used as a service. Nothing registers it, so Get has to supply one for each runtime,
// starting at 0.
struct Counter {
  int value = 0;
};

}  // namespace

TEST(RuntimeTest, TwoRuntimesShareNoState) {
  RuntimeConfig configA;
  configA.seed = 7;
  // Copied after the seed is set, so both runtimes start from 7.
  RuntimeConfig configB = configA;
  Runtime a(configA);
  Runtime b(configB);
  a.GetServices().Get<Counter>().value = 5;
  EXPECT_EQ(b.GetServices().Get<Counter>().value, 0);
  // The same seed gives the same sequence on each device, independent of the other's draws.
  float firstA = a.Rng().Range(0.f, 1.f);
  // A second draw on a only; if the generators were shared, b's first draw would no longer match
  // a's first.
  a.Rng().Range(0.f, 1.f);
  EXPECT_EQ(b.Rng().Range(0.f, 1.f), firstA);
  a.StepFrames(3, 0.1);
  EXPECT_EQ(b.Clock().FrameCount(), 0u);
  EXPECT_NEAR(a.Clock().Time(), 0.3, 1e-9);
  a.CreateObject("only-a");
  EXPECT_EQ(b.FindObjectByName("only-a"), nullptr);
  a.Device().RequestQuit(3);
  EXPECT_FALSE(b.Device().QuitRequested());
}

TEST(RuntimeTest, CurrentIsTheSteppingRuntime) {
  Runtime a, b;
  // Stores the runtime that is current during Update, since outside a step there is none to ask
  // for.
  struct Probe : Behaviour {
    Runtime* seen = nullptr;
    void Update() override { seen = &Runtime::current(); }
  };
  auto* probeA = a.CreateObject("p")->AddComponent<Probe>();
  auto* probeB = b.CreateObject("p")->AddComponent<Probe>();
  EXPECT_EQ(Runtime::CurrentOrNull(), nullptr);
  a.Step(0.1);
  b.Step(0.1);
  EXPECT_EQ(probeA->seen, &a);
  EXPECT_EQ(probeB->seen, &b);
  EXPECT_EQ(Runtime::CurrentOrNull(), nullptr);  // restored after each step
}

TEST(RuntimeTest, ClocksFollowTheTimeScaleAndClampHitches) {
  Runtime runtime;
  runtime.Clock().SetTimeScale(0.5f);
  runtime.Step(0.2);
  EXPECT_NEAR(runtime.Clock().Time(), 0.1, 1e-9);
  EXPECT_NEAR(runtime.Clock().UnscaledTime(), 0.2, 1e-9);
  runtime.Clock().SetTimeScale(1);
  runtime.Step(5.0);  // a hitch counts as at most the maximum step of game time
  // The clock stood at 0.1 s, so the five-second step may add less than 0.4 s of game time, while
  // the real-time clock below takes all of it: 0.2 + 5.0 = 5.2.
  EXPECT_LT(runtime.Clock().Time(), 0.5);
  EXPECT_NEAR(runtime.Clock().RealtimeSinceStartup(), 5.2, 1e-9);
}

TEST(RuntimeTest, FrameHooksRunInFrameOrder) {
  Runtime runtime;
  std::vector<std::string> order;
  struct Updater : Behaviour {
    std::vector<std::string>* order = nullptr;
    void Update() override {
      if (order) order->push_back("Update");
    }
  };
  // The hooks are registered out of frame order on purpose: the expected sequence can then come
  // only from their phases. Update falls between Physics and NetworkSend.
  runtime.AddFrameHook(FramePhase::Render, [&] { order.push_back("Render"); });
  runtime.AddFrameHook(FramePhase::NetworkSend, [&] { order.push_back("Send"); });
  runtime.AddFrameHook(FramePhase::NetworkReceive, [&] { order.push_back("Receive"); });
  runtime.AddFrameHook(FramePhase::Physics, [&] { order.push_back("Physics"); });
  runtime.CreateObject("u")->AddComponent<Updater>()->order = &order;
  runtime.Step(0.1);  // the updater starts in this frame
  EXPECT_EQ(order, (std::vector<std::string>{"Receive", "Physics", "Update", "Send", "Render"}));
}

TEST(RuntimeTest, ObjectsKeptAcrossSingleSceneChanges) {
  Runtime runtime;
  SceneId first = runtime.Scenes().CreateScene("first");
  SceneObject* kept = runtime.CreateObject("kept");
  SceneObject* child = runtime.CreateObject("child", kept);
  SceneObject* dropped = runtime.CreateObject("dropped");
  EXPECT_EQ(kept->Scene(), first);
  // Moves the object together with its child into the scene for kept objects, so unloading the
  // first scene no longer reaches either of them.
  runtime.DontDestroyOnLoad(kept);
  EXPECT_EQ(child->Scene(), runtime.Scenes().KeptObjectsScene());
  // Taken before the unload, because the raw pointer to the dropped object must not be followed
  // after it.
  Ref<SceneObject> keptRef(kept), droppedRef(dropped);
  std::vector<std::string> unloaded;
  runtime.Scenes().AddUnloadedListener([&](const Scene& s) { unloaded.push_back(s.name); });
  runtime.Scenes().UnloadSceneAsync("first");
  runtime.Step(0.1);
  EXPECT_TRUE(keptRef);
  EXPECT_FALSE(droppedRef);
  EXPECT_EQ(unloaded, std::vector<std::string>{"first"});
}
