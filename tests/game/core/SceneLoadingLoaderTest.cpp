// The scene loader: one per device, one load or unload batch at a time, completion on the bus.
#include <string>
#include <vector>

#include "game/core/SceneLoader.h"
#include "tests/game/core/SceneLoadingTestSupport.h"

namespace tamo {
namespace {

using engine::LoadSceneMode;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The loading state belongs to the runtime and not to a loader component, so tests can read it, or
// fill it, while no loader exists.
class SceneLoaderTest : public testing::SceneLoadingTest {
 protected:
  SceneLoaderState& State() { return SceneLoader::State(runtime); }
};

TEST_F(SceneLoaderTest, OneLoaderPerDeviceAndTheFirstStays) {
  // Leftover values are planted before a loader exists, to show that making the first one resets
  // progress and name.
  State().progress = 0.4f;
  State().loadingSceneName = "Stale";
  SceneLoader* first = MakeLoader("First");
  EXPECT_EQ(SceneLoader::Instance(), first);
  EXPECT_EQ(State().progress, 0);
  EXPECT_THAT(State().loadingSceneName, IsEmpty());

  SceneLoader* second = MakeLoader("Second");
  // The weak reference is taken before the frame that destroys the object, since the raw pointer
  // to the second loader dangles afterwards.
  engine::Ref<engine::SceneObject> secondObject(&second->Owner());
  StepFrame();
  EXPECT_FALSE(secondObject) << "a second loader removes its own object";
  EXPECT_EQ(SceneLoader::Instance(), first);

  runtime.Destroy(&first->Owner());
  StepFrame();
  EXPECT_EQ(SceneLoader::Instance(), nullptr);
  SceneLoader* third = MakeLoader("Third");
  EXPECT_EQ(SceneLoader::Instance(), third) << "a loader made after the published one went is published";
}

TEST_F(SceneLoaderTest, LoadWithoutLoaderIsLoggedAndDropped) {
  // The message names the active scene, the boot scene here.
  EXPECT_FALSE(SceneLoader::LoadScene("RoomA", true).IsValid());
  // "RoomA" is the scene asked for and "Boot" the active one. The count of one also shows that the
  // request is logged once.
  EXPECT_EQ(ErrorsContaining("SceneLoader instance is NULL, when loading RoomA Boot"), 1u);
  MakeLoader();
  StepFrames(10);
  EXPECT_FALSE(IsLoaded("RoomA")) << "the dropped load does not come back once a loader exists";
  EXPECT_THAT(events, IsEmpty());
}

TEST_F(SceneLoaderTest, LoadTracksProgressAndRaisesSceneLoadedImmediately) {
  MakeLoader();
  struct Seen {
    float progress;
    std::string name;
    bool loading;
    bool sceneIsLoaded;
  };
  // Copies of the state are kept because the loader resets it after the event; reading it once the
  // load is over would show only the cleared values.
  std::vector<Seen> atEvent;
  // Immediate delivery: the listener sees the loader's state of the moment it raised.
  GameEvent::RegisterToEvent(
      "scene loaded", EventCallback("state probe", [&](const std::any&) {
        atEvent.push_back({State().progress, State().loadingSceneName, State().loading, IsLoaded("RoomA")});
      }));
  StepFrame();

  SceneLoader::LoadScene("RoomA", true);
  EXPECT_TRUE(State().loading) << "the load begins with the request";
  EXPECT_EQ(State().loadingSceneName, "RoomA");
  EXPECT_EQ(State().progress, 0);
  // Sampled on each check of the wait condition, since the halfway value is gone by the time the
  // load has ended.
  std::vector<float> progress;
  ASSERT_TRUE(StepUntil([&] {
    progress.push_back(State().progress);
    return !State().loading;
  }));

  EXPECT_THAT(progress, ::testing::Contains(0.5f)) << "the scene manager's progress is copied while loading";
  ASSERT_EQ(atEvent.size(), 1u);
  // The order a listener can rely on: the scene is loaded and progress is 1, but loading is still
  // true and the name still set. Only after the event do progress and name go back to 0 and empty.
  EXPECT_EQ(atEvent[0].progress, 1);
  EXPECT_EQ(atEvent[0].name, "RoomA");
  EXPECT_TRUE(atEvent[0].loading);
  EXPECT_TRUE(atEvent[0].sceneIsLoaded);
  EXPECT_EQ(events.size(), 1u);
  // rfind with position 0 matches only at the start of the text. The frame number after "@" is
  // left out of the comparison because it depends on how long the load took.
  EXPECT_EQ(events[0].rfind("scene loaded:RoomA@", 0), 0u);
  EXPECT_EQ(State().progress, 0);
  EXPECT_THAT(State().loadingSceneName, IsEmpty());
}

// The second request waits its turn: the state keeps naming RoomA after RoomB is asked for. At
// RoomA's event the probe finds the scene manager idle, which proves that RoomB's load had not
// begun by then.
TEST_F(SceneLoaderTest, SecondLoadStartsOnlyAfterTheFirstRaisedSceneLoaded) {
  MakeLoader();
  std::vector<std::string> busyAtEvent;
  GameEvent::RegisterToEvent(
      "scene loaded", EventCallback("busy probe", [&](const std::any& arg) {
        busyAtEvent.push_back(testing::ArgText(arg) +
                              (runtime.Scenes().IsLoading() ? " while another loads" : " alone"));
      }));
  StepFrame();

  SceneLoader::LoadScene("RoomA", true);
  SceneLoader::LoadScene("RoomB", true);
  EXPECT_EQ(State().loadingSceneName, "RoomA");
  ASSERT_TRUE(StepUntil([&] { return events.size() == 2; }));
  // The event is raised while loading is still true, so one more frame is given before the flag is
  // expected to be false.
  StepFrame();

  EXPECT_THAT(busyAtEvent, ElementsAre("RoomA alone", "RoomB alone"));
  EXPECT_THAT(LoadedSceneNames(), ElementsAre("RoomA", "RoomB"));
  EXPECT_FALSE(State().loading);
}

TEST_F(SceneLoaderTest, SingleLoadReplacesTheScenesAndFinishesWithoutItsLoader) {
  LoadDirectly("RoomA");
  LoadDirectly("RoomB");
  // The loader lives in a room that the single load replaces.
  engine::SceneObject* holder =
      runtime.CreateObjectInScene("Loader", runtime.Scenes().GetSceneByName("RoomA")->id);
  // The single load destroys this loader together with RoomA halfway through its own request. The
  // load must still finish and raise its event, so the work cannot depend on the component staying
  // alive.
  holder->AddComponent<SceneLoader>();
  ASSERT_NE(SceneLoader::Instance(), nullptr);

  SceneLoader::LoadScene("RoomC", false);
  ASSERT_TRUE(StepUntil([&] { return !State().loading; }));

  EXPECT_THAT(LoadedSceneNames(), ElementsAre("RoomC"));
  EXPECT_EQ(SceneLoader::Instance(), nullptr);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].rfind("scene loaded:RoomC@", 0), 0u);
}

// A failed load must not block the queue: RoomA is requested behind the missing scene and still
// has to load. Nowhere gives one error line and no event.
TEST_F(SceneLoaderTest, MissingSceneIsLoggedAndNotReportedLoaded) {
  MakeLoader();
  SceneLoader::LoadScene("Nowhere", true);
  SceneLoader::LoadScene("RoomA", true);
  // Both conditions are needed, because the scene counts as loaded while loading is still true,
  // and the flag alone does not say which request ended.
  ASSERT_TRUE(StepUntil([&] { return IsLoaded("RoomA") && !State().loading; }));
  EXPECT_EQ(ErrorsContaining("Scene Nowhere could not be loaded"), 1u);
  ASSERT_EQ(events.size(), 1u) << "only the scene that exists is reported";
  EXPECT_EQ(events[0].rfind("scene loaded:RoomA@", 0), 0u);
}

TEST_F(SceneLoaderTest, UnloadBatchSkipsScenesNotLoadedAndReportsOnceAllAreGone) {
  MakeLoader();
  LoadDirectly("RoomA");
  LoadDirectly("RoomB");
  LoadDirectly("RoomC");

  // Of the four names, Nowhere is dropped as not loaded and the repeated RoomA is taken once,
  // leaving RoomA and RoomC. The batch is fixed within the call, before a frame runs, and no event
  // is raised until both are gone.
  SceneLoader::UnloadScenes({"RoomA", "Nowhere", "RoomC", "RoomA"});
  EXPECT_TRUE(State().loading);
  std::vector<std::string> listed;
  for (const engine::Scene& scene : State()._UnloadScenes) listed.push_back(scene.name);
  EXPECT_THAT(listed, ElementsAre("RoomA", "RoomC"));
  EXPECT_THAT(events, IsEmpty());

  ASSERT_TRUE(StepUntil([&] { return !State().loading; }));
  EXPECT_THAT(LoadedSceneNames(), ElementsAre("RoomB"));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].rfind("scenes unloaded@", 0), 0u);
  // The list has to be empty at the end, or the unload of RoomB below could be taken for part of
  // this batch and raise a second event.
  EXPECT_THAT(State()._UnloadScenes, IsEmpty());

  // Later unloads of other scenes are none of the finished batch's business.
  runtime.Scenes().UnloadSceneAsync("RoomB");
  StepFrames(3);
  EXPECT_EQ(events.size(), 1u);
}

TEST_F(SceneLoaderTest, UnloadBatchWithNothingLoadedFinishesAtOnce) {
  MakeLoader();
  LoadDirectly("RoomA");
  // Read before the call so that the event's frame can be compared exactly: with nothing to wait
  // for, the batch ends inside UnloadScenes and loading is never left true.
  const std::uint64_t frame = Frame();
  SceneLoader::UnloadScenes({"Nowhere", "RoomB"});
  EXPECT_FALSE(State().loading);
  EXPECT_THAT(events, ElementsAre("scenes unloaded@" + std::to_string(frame)));
  EXPECT_THAT(LoadedSceneNames(), ElementsAre("RoomA"));
}

// Matching is by part of the name, and the callback gets the full name. "Room" fits both RoomA and
// RoomB, yet only RoomA, loaded first, is reported; "oomB" reaches RoomB. With no match, as for
// "Cellar", the callback is not called at all.
TEST_F(SceneLoaderTest, CallIfSceneLoadedCallsOnceWithTheFirstMatch) {
  LoadDirectly("RoomA");
  LoadDirectly("RoomB");
  LoadDirectly("MainMenu");
  struct Case {
    std::string contains;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"Room", {"RoomA"}}, {"oomB", {"RoomB"}}, {"Menu", {"MainMenu"}}, {"", {BootScene}}, {"Cellar", {}}};
  for (const Case& c : cases) {
    std::vector<std::string> calls;
    SceneLoader::CallIfSceneLoaded(c.contains, [&](const std::string& name) { calls.push_back(name); });
    EXPECT_EQ(calls, c.calls) << "containing '" << c.contains << "'";
  }
}

}  // namespace
}  // namespace tamo
