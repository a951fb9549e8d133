// Scene-load requests: the device's queue, one request at a time, and how each leaves it.
#include <any>
#include <string>
#include <vector>

#include "game/core/LoadScene.h"
#include "tests/game/core/SceneLoadingTestSupport.h"

namespace tamo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Adds two views that the tests compare against: the run queue as plain pointers, and the recorded
// bus events without their frame numbers. Frames are cut off because the tests assert the order of
// events, not the exact frame a load takes.
class LoadSceneRequestTest : public testing::SceneLoadingTest {
 protected:
  // Built anew on each call, so a result shows the queue only at that moment. Compare the pointers
  // at once and do not keep them, since a later step may destroy the requests behind them.
  std::vector<LoadScene*> Queue() {
    std::vector<LoadScene*> queue;
    for (const auto& request : LoadScene::RunQueue(runtime)) queue.push_back(request.Get());
    return queue;
  }
  // The event texts without their frames.
  std::vector<std::string> EventNames() const {
    // "scene loaded:RoomA@12" becomes "scene loaded:RoomA". A text without '@' is kept whole,
    // because find then gives npos and substr takes everything.
    std::vector<std::string> names;
    for (const std::string& event : events) names.push_back(event.substr(0, event.find('@')));
    return names;
  }
};

TEST_F(LoadSceneRequestTest, RequestsQueueInCreationOrderAndSurviveSceneChanges) {
  // Plain pointers will do here: there is no loader and no frame is stepped, so none of the three
  // can run and remove itself.
  LoadScene* a = MakeRequest("RoomA", true);
  LoadScene* b = MakeRequest("RoomB", false);
  LoadScene* c = MakeRequest("", true, {"RoomA"});
  EXPECT_THAT(Queue(), ElementsAre(a, b, c));
  for (LoadScene* request : {a, b, c})
    EXPECT_EQ(request->Owner().Scene(), runtime.Scenes().KeptObjectsScene()) << request->loadScene;
}

// Requests made on inactive objects wake only when activated; they still run in the
// order they were made, whatever order they are activated in.
TEST_F(LoadSceneRequestTest, RequestsOnInactiveObjectsRunInCreationOrderNotActivationOrder) {
  MakeLoader();
  // The object is switched off before the component is added, so the request does not wake when
  // construction ends. It comes back as a Ref because the request later destroys itself, and the
  // test watches for that.
  auto inactive = [&](const std::string& scene) {
    runtime.BeginConstruction();
    engine::SceneObject* object = runtime.CreateObject("Request " + scene);
    object->SetActive(false);
    auto* request = object->AddComponent<LoadScene>();
    request->loadScene = scene;
    request->isAdditive = true;
    runtime.EndConstruction();
    return engine::Ref<LoadScene>(request);
  };
  engine::Ref<LoadScene> first = inactive("RoomA");
  engine::Ref<LoadScene> second = inactive("RoomB");
  engine::Ref<LoadScene> third = MakeRequest("RoomC", true);
  EXPECT_THAT(Queue(), ElementsAre(first.Get(), second.Get(), third.Get()));

  // The second and third requests are now both active, yet nothing may load while the inactive
  // first one is at the head.
  second->Owner().SetActive(true);
  StepFrames(20);
  EXPECT_THAT(events, IsEmpty()) << "the earlier request holds the later ones until it runs";
  first->Owner().SetActive(true);
  // Three loads run one after another, hence a limit above the default 120 frames.
  ASSERT_TRUE(StepUntil([&] { return !first && !second && !third; }, 200));
  EXPECT_THAT(EventNames(), ElementsAre("scene loaded:RoomA", "scene loaded:RoomB", "scene loaded:RoomC"));
}

TEST_F(LoadSceneRequestTest, RequestWaitsForALoader) {
  // The Ref turns false once the request is destroyed, which is how these tests see that it has
  // gone.
  engine::Ref<LoadScene> request = MakeRequest("RoomA", true);
  StepFrames(20);
  EXPECT_FALSE(IsLoaded("RoomA"));
  EXPECT_THAT(events, IsEmpty());
  EXPECT_EQ(ErrorsContaining("SceneLoader instance is NULL"), 0u)
      << "a request waits instead of being dropped";

  MakeLoader();
  ASSERT_TRUE(StepUntil([&] { return !request; }));
  EXPECT_TRUE(IsLoaded("RoomA"));
  EXPECT_THAT(EventNames(), ElementsAre("scene loaded:RoomA"));
  EXPECT_THAT(Queue(), IsEmpty());
}

TEST_F(LoadSceneRequestTest, AdditiveRequestsRunOneAtATimeInCreationOrder) {
  MakeLoader();
  // The names are deliberately out of alphabetical order, so only creation order can give the
  // expected result.
  std::vector<engine::Ref<LoadScene>> requests = {MakeRequest("RoomC", true), MakeRequest("RoomA", true),
                                                  MakeRequest("RoomB", true)};
  std::vector<std::string> busy;
  GameEvent::RegisterToEvent("scene loaded", EventCallback("queue probe", [&](const std::any& arg) {
                               // When a scene is reported, no other load may be under way, and
                               // only the requests behind it are left waiting.
                               busy.push_back(testing::ArgText(arg) + ":" +
                                              std::to_string(runtime.Scenes().IsLoading()) + ":" +
                                              std::to_string(LoadScene::RunQueue(runtime).size()));
                             }));

  ASSERT_TRUE(StepUntil([&] { return Queue().empty(); }, 200));
  EXPECT_THAT(EventNames(), ElementsAre("scene loaded:RoomC", "scene loaded:RoomA", "scene loaded:RoomB"));
  // Each entry reads scene, loading flag, queue length. "RoomC:0:3" means no load was running and
  // three requests were queued: the reporting one still counts itself, as it leaves only after its
  // report.
  EXPECT_THAT(busy, ElementsAre("RoomC:0:3", "RoomA:0:2", "RoomB:0:1"));
  EXPECT_THAT(LoadedSceneNames(), ElementsAre("RoomC", "RoomA", "RoomB"));
  for (const auto& request : requests) EXPECT_FALSE(request) << "an additive request removes itself";
}

TEST_F(LoadSceneRequestTest, AdditiveRequestGoesOnlyOnItsOwnSceneLoaded) {
  // The handler is called directly, without a loader or a step, so the pointer stays valid and
  // only the mark for destruction has to be read.
  LoadScene* request = MakeRequest("RoomB", true);
  struct Case {
    const char* what;
    std::any arg;
    bool destroys;
  };
  // All cases share one request and the mark is never taken back, so the matching case must come
  // last. The C string is held in the any as a const char*, not as a std::string, and so does not
  // match despite equal letters.
  const Case cases[] = {
      {"another scene", std::any(std::string("RoomA")), false},
      {"no argument", std::any(), false},
      {"not a text", std::any(7), false},
      {"a C string", std::any("RoomB"), false},
      {"its own scene", std::any(std::string("RoomB")), true},
  };
  for (const Case& c : cases) {
    request->DestroyOnSceneLoad(c.arg);
    EXPECT_EQ(request->Owner().IsDestroying(), c.destroys) << c.what;
  }
}

TEST_F(LoadSceneRequestTest, AdditiveRequestIgnoresOtherScenesReportedWhileItLoads) {
  MakeLoader();
  engine::Ref<LoadScene> request = MakeRequest("RoomB", true);
  StepFrame();  // its listener is in place, its load under way
  // Without a load under way the foreign report below would prove nothing.
  ASSERT_TRUE(SceneLoader::State(runtime).loading);
  GameEvent::TriggerEventImmediately("scene loaded", std::any(std::string("RoomA")));
  StepFrame();
  ASSERT_TRUE(request) << "another scene's report leaves the request waiting";
  ASSERT_TRUE(StepUntil([&] { return !request; }));
  EXPECT_TRUE(IsLoaded("RoomB"));
}

TEST_F(LoadSceneRequestTest, NonAdditiveRequestHoldsTheQueueUntilItsCreatorRemovesIt) {
  // A single load replaces the scenes, and the loader has to outlive that to serve RoomB
  // afterwards.
  runtime.DontDestroyOnLoad(&MakeLoader()->Owner());
  LoadDirectly("RoomC");
  engine::Ref<LoadScene> single = MakeRequest("RoomA", false);
  engine::Ref<LoadScene> next = MakeRequest("RoomB", true);

  // Finished and removed are separate here: the request reports itself finished but stays alive at
  // the head of the queue.
  ASSERT_TRUE(StepUntil([&] { return single->IsFinished(); }));
  EXPECT_THAT(LoadedSceneNames(), ElementsAre("RoomA")) << "a single load replaces the scenes";
  StepFrames(30);
  ASSERT_TRUE(single) << "a non-additive request does not remove itself";
  EXPECT_THAT(Queue(), ElementsAre(single.Get(), next.Get()));
  EXPECT_FALSE(IsLoaded("RoomB")) << "the requests behind it wait for the head";

  // Destroying the object is what frees the head, and RoomB is then added beside RoomA.
  runtime.Destroy(&single->Owner());
  ASSERT_TRUE(StepUntil([&] { return !next; }));
  EXPECT_THAT(LoadedSceneNames(), ElementsAre("RoomA", "RoomB"));
  EXPECT_THAT(Queue(), IsEmpty());
  EXPECT_THAT(EventNames(), ElementsAre("scene loaded:RoomA", "scene loaded:RoomB"));
}

TEST_F(LoadSceneRequestTest, UnloadOnlyRequestRemovesItsScenesThenItself) {
  MakeLoader();
  LoadDirectly("RoomA");
  LoadDirectly("RoomB");
  // An empty scene name makes this an unload only. "Nowhere" is not loaded and is passed over
  // without stopping the request.
  engine::Ref<LoadScene> request = MakeRequest("", true, {"RoomA", "Nowhere"});
  ASSERT_TRUE(StepUntil([&] { return !request; }));
  EXPECT_THAT(LoadedSceneNames(), ElementsAre("RoomB"));
  // RoomA and RoomB leave no load events, because LoadDirectly goes past the loader.
  EXPECT_THAT(EventNames(), ElementsAre("scenes unloaded"));
  EXPECT_THAT(Queue(), IsEmpty());
}

TEST_F(LoadSceneRequestTest, UnloadRequestWithNothingLoadedFinishesAtOnceAndLetsTheNextRun) {
  MakeLoader();
  engine::Ref<LoadScene> request = MakeRequest("", true, {"Nowhere"});
  engine::Ref<LoadScene> next = MakeRequest("RoomA", true);
  // No frame has been stepped since the requests were made, so with nothing to unload the report
  // comes while the request is being created.
  EXPECT_THAT(EventNames(), ElementsAre("scenes unloaded")) << "reported on the request's first step";
  ASSERT_TRUE(StepUntil([&] { return !request && !next; }));
  EXPECT_THAT(LoadedSceneNames(), ElementsAre("RoomA"));
}

TEST_F(LoadSceneRequestTest, AuthoredRequestsLoadThenSwapScenes) {
  MakeLoader();
  // Two requests from content: the first loads RoomA, the second loads RoomB and then
  // unloads RoomA.
  LoadDirectly("Requests");
  ASSERT_EQ(Queue().size(), 2u);
  EXPECT_EQ(Queue()[1]->loadScene, "RoomB");
  EXPECT_TRUE(Queue()[1]->isAdditive);
  EXPECT_THAT(Queue()[1]->unloadScenes, ElementsAre("RoomA"));
  EXPECT_EQ(Queue()[1]->unloadSceneOptions, UnloadSceneOptions::None);

  ASSERT_TRUE(StepUntil([&] { return Queue().empty(); }, 200));
  EXPECT_THAT(EventNames(), ElementsAre("scene loaded:RoomA", "scene loaded:RoomB", "scenes unloaded"));
  // "Requests" stays loaded because the second request names only RoomA for unloading.
  EXPECT_THAT(LoadedSceneNames(), ElementsAre("Requests", "RoomB"));
  EXPECT_FALSE(SceneLoader::State(runtime).loading);
}

TEST_F(LoadSceneRequestTest, EmptyRequestLeavesTheQueueAndKeepsItsObject) {
  MakeLoader();
  engine::Ref<LoadScene> empty = MakeRequest("", true);
  engine::Ref<LoadScene> next = MakeRequest("RoomA", true);
  // With nothing to load or unload the request is finished as soon as it is made.
  EXPECT_TRUE(empty->IsFinished());
  ASSERT_TRUE(StepUntil([&] { return !next; }));
  EXPECT_TRUE(IsLoaded("RoomA"));
  // Unlike a finished non-additive request, this one no longer holds the queue although its object
  // is still alive.
  EXPECT_TRUE(empty);
  EXPECT_THAT(Queue(), IsEmpty());
}

TEST_F(LoadSceneRequestTest, AdditiveRequestForAMissingSceneGoesAndLetsTheNextRun) {
  MakeLoader();
  engine::Ref<LoadScene> missing = MakeRequest("Nowhere", true);
  engine::Ref<LoadScene> next = MakeRequest("RoomA", true);
  ASSERT_TRUE(StepUntil([&] { return !missing && !next; }));
  EXPECT_EQ(ErrorsContaining("Scene Nowhere could not be loaded"), 1u);
  // A failed load raises no "scene loaded", so the request's removal cannot depend on hearing its
  // own scene reported.
  EXPECT_THAT(EventNames(), ElementsAre("scene loaded:RoomA"));
}

TEST_F(LoadSceneRequestTest, DestroyedRequestLeavesTheQueueAndItsListeners) {
  MakeLoader();
  engine::Ref<LoadScene> head = MakeRequest("RoomA", true);
  engine::Ref<LoadScene> waiting = MakeRequest("RoomB", true);
  engine::Ref<LoadScene> last = MakeRequest("RoomC", true);
  StepFrame();
  // Counted while the head is loading. Requests add their listener on their turn, so this number
  // includes the head's but not those of the two waiting, which is why the final count is one
  // lower.
  const size_t listeners = GameEvent::GetInstance(runtime).ListenerCount("scene loaded");

  // The head goes while its load runs, the middle one before its turn.
  runtime.Destroy(&head->Owner());
  runtime.Destroy(&waiting->Owner());
  StepFrame();
  EXPECT_THAT(Queue(), ElementsAre(last.Get()));

  ASSERT_TRUE(StepUntil([&] { return !last; }));
  // Gives the bus time to drop the last request's listener before the count below.
  StepFrames(2);
  EXPECT_THAT(EventNames(), ElementsAre("scene loaded:RoomA", "scene loaded:RoomC"))
      << "a load already under way still completes";
  EXPECT_THAT(LoadedSceneNames(), ElementsAre("RoomA", "RoomC"));
  EXPECT_EQ(GameEvent::GetInstance(runtime).ListenerCount("scene loaded"), listeners - 1)
      << "every request's listener is gone with it";
}

}  // namespace
}  // namespace tamo
