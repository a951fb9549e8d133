/*
 * Exercises loading and unloading of scenes without any files: a fake source builds each known
 * scene as one named root object. Requests return an operation at once, and stepping the runtime
 * carries them out. The tests watch the operation's progress, look for the root objects by name,
 * and compare the events written by the fixture's listeners. Listeners and source are installed in
 * SetUp, before the first request.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Runtime.h"
#include "engine/scene/SceneManager.h"

using namespace tamo::engine;

namespace {

// Scenes made in code: each known scene gets one root object named after it.
class FakeSource : public SceneSource {
 public:
  explicit FakeSource(Runtime& runtime) : _runtime(runtime) {}
  std::set<std::string> scenes{"Menu", "Online", "Room1", "Room2"};
  // This is the only place where the source turns a name down; BuildScene itself does not fail.
  bool SceneExists(const std::string& name) const override { return scenes.contains(name); }
  bool BuildScene(const std::string& name, SceneId scene, std::string&) override {
    // The object goes into the scene passed in rather than the active one, so an additive scene
    // owns its root and takes it along when unloaded.
    _runtime.CreateObjectInScene(name + "-root", scene);
    return true;
  }

 private:
  Runtime& _runtime;
};

struct SceneManagerTest : ::testing::Test {
  std::vector<std::string> events;  // the runtime's teardown still reports unloads here
  Runtime runtime;
  // Keeps a reference to the runtime and so must be declared after it.
  FakeSource source{runtime};
  SceneManager& scenes = runtime.Scenes();

  void SetUp() override {
    scenes.SetSource(&source);
    scenes.AddLoadedListener([&](const Scene& s, LoadSceneMode mode) {
      events.push_back("loaded " + s.name + (mode == LoadSceneMode::Additive ? " additive" : " single"));
    });
    scenes.AddUnloadedListener([&](const Scene& s) { events.push_back("unloaded " + s.name); });
  }
  // Steps until the operation is done, however many frames that takes. A failed load also counts
  // as done, so returning does not prove that the scene exists.
  void Load(const std::string& name, LoadSceneMode mode) {
    auto op = scenes.LoadSceneAsync(name, mode);
    while (!op->IsDone()) runtime.Step(0.1);
  }
};

}  // namespace

TEST_F(SceneManagerTest, LoadIsAsynchronousWithProgress) {
  auto op = scenes.LoadSceneAsync("Menu", LoadSceneMode::Single);
  EXPECT_EQ(op->Progress(), 0);
  // The load takes two frames: the first brings progress to 0.5 with no objects built yet, the
  // second creates the root, makes the scene active and reports it.
  runtime.Step(0.1);
  EXPECT_FALSE(op->IsDone());
  EXPECT_EQ(op->Progress(), 0.5f);
  EXPECT_EQ(runtime.FindObjectByName("Menu-root"), nullptr);
  runtime.Step(0.1);
  EXPECT_TRUE(op->IsDone());
  EXPECT_EQ(op->Progress(), 1);
  EXPECT_EQ(scenes.ActiveSceneName(), "Menu");
  EXPECT_NE(runtime.FindObjectByName("Menu-root"), nullptr);
  EXPECT_EQ(events, std::vector<std::string>{"loaded Menu single"});
}

TEST_F(SceneManagerTest, AdditiveLoadsStackAndSingleReplacesAll) {
  Load("Online", LoadSceneMode::Single);
  Load("Room1", LoadSceneMode::Additive);
  Load("Room2", LoadSceneMode::Additive);
  EXPECT_EQ(scenes.SceneCount(), 3);
  EXPECT_EQ(scenes.ActiveSceneName(), "Online");  // additive loads leave the active scene
  Load("Menu", LoadSceneMode::Single);
  EXPECT_EQ(scenes.SceneCount(), 1);
  EXPECT_EQ(runtime.FindObjectByName("Room1-root"), nullptr);
  // Skips the three earlier load events. The old scenes are unloaded in the order they were
  // loaded, and all of them before the new one is reported.
  std::vector<std::string> tail(events.end() - 4, events.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"unloaded Online", "unloaded Room1", "unloaded Room2", "loaded Menu single"}));
}

TEST_F(SceneManagerTest, UnloadRemovesOnlyThatScenesObjects) {
  Load("Online", LoadSceneMode::Single);
  Load("Room1", LoadSceneMode::Additive);
  auto op = scenes.UnloadSceneAsync("Room1");
  // One frame completes an unload, whereas a load needs two.
  runtime.Step(0.1);
  EXPECT_TRUE(op->IsDone());
  EXPECT_EQ(scenes.GetSceneByName("Room1"), nullptr);
  EXPECT_NE(runtime.FindObjectByName("Online-root"), nullptr);
  EXPECT_EQ(runtime.FindObjectByName("Room1-root"), nullptr);
}

TEST_F(SceneManagerTest, UnknownScenesFailWithAMessage) {
  // Has to exist before the requests, so that a message logged during the calls themselves is
  // captured too.
  LogCapture capture(runtime.Log());
  auto load = scenes.LoadSceneAsync("Nowhere", LoadSceneMode::Additive);
  auto unload = scenes.UnloadSceneAsync("Nowhere");
  runtime.Step(0.1);
  EXPECT_TRUE(load->IsDone());
  EXPECT_TRUE(load->Failed());
  EXPECT_TRUE(unload->Failed());
  // Both requests fail, yet the text must appear exactly once.
  EXPECT_EQ(capture.Count("scene 'Nowhere' not found"), 1u);
}
