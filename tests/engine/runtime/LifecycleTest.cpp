/*
 * Checks the order in which behaviours receive their hooks as objects are created, enabled,
 * stepped and destroyed. A recording behaviour writes each hook into a journal owned by the
 * fixture, and the tests compare the journal with the expected sequence. Components are added
 * between BeginConstruction and EndConstruction, which holds the hooks back until the recorder is
 * set up. Destruction takes effect at the end of a frame, so tests step once after Destroy and use
 * Ref handles to see whether the target is gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"

using namespace tamo::engine;

namespace {

constexpr double kStep = 1.0 / 60.0;

// Writes every hook it receives as "<name>.<Hook>" into a shared journal.
class Recorder : public Behaviour {
 public:
  // Has to be set before the first hook arrives, because Note writes through it without a null
  // check.
  std::vector<std::string>* journal = nullptr;
  std::string name;
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* hook) { journal->push_back(name + "." + hook); }
};

struct LifecycleTest : ::testing::Test {
  std::vector<std::string> journal;  // outlives the runtime, whose teardown still writes to it
  Runtime runtime;

  // Sets the fields only after AddComponent returns, so call it inside an open construction;
  // otherwise Awake would run before the journal is known.
  Recorder* Add(SceneObject* object, std::string name) {
    auto* r = object->AddComponent<Recorder>();
    r->journal = &journal;
    r->name = std::move(name);
    return r;
  }
};

}  // namespace

TEST_F(LifecycleTest, HooksRunInEngineOrderAcrossFrames) {
  Runtime::Scope scope(runtime);
  SceneObject* object = runtime.CreateObject("a");
  // Fields are set after AddComponent, so hooks that run inside it are not recorded;
  // build the component inside a construction instead.
  runtime.BeginConstruction();
  Recorder* r = Add(object, "a");
  runtime.EndConstruction();
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  runtime.Step(kStep);
  runtime.Step(kStep);
  // Start appears once, just before the first Update, while Update and LateUpdate repeat in each
  // of the two frames.
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate",
                                               "a.Update", "a.LateUpdate"}));
  journal.clear();
  runtime.Destroy(object);
  EXPECT_TRUE(Ref<Recorder>(r));  // still there until the end of the frame
  runtime.Step(kStep);
  // An object marked for destruction still gets its full last frame: both updates come before
  // OnDisable and OnDestroy.
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, DisabledBehaviourAwakesButStartsOnlyWhenEnabled) {
  SceneObject* object = runtime.CreateObject("a");
  runtime.BeginConstruction();
  Recorder* r = Add(object, "a");
  // Done while the construction is open, so the behaviour is already disabled when its hooks are
  // released: it gets Awake but neither OnEnable nor Start.
  r->SetEnabled(false);
  runtime.EndConstruction();
  runtime.StepFrames(2, kStep);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake"}));
  r->SetEnabled(true);
  runtime.Step(kStep);
  EXPECT_EQ(journal, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveParentHoldsBackAwakeUntilActivated) {
  SceneObject* parent = runtime.CreateObject("parent");
  // The parent is inactive before the child exists, so the child is never active in the hierarchy
  // until the parent is switched on, although its own flag stays true.
  parent->SetActive(false);
  SceneObject* child = runtime.CreateObject("child", parent);
  runtime.BeginConstruction();
  Add(child, "c");
  runtime.EndConstruction();
  runtime.Step(kStep);
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(child->ActiveSelf());
  EXPECT_FALSE(child->ActiveInHierarchy());
  parent->SetActive(true);
  // Awake and OnEnable run inside SetActive itself, with no frame in between; Start is missing
  // because it waits for a step.
  EXPECT_EQ(journal, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  parent->SetActive(false);
  EXPECT_EQ(journal.back(), "c.OnDisable");
}

TEST_F(LifecycleTest, TreeIsDisabledBeforeAnyDestroyAndHandlesGoMissing) {
  SceneObject* parent = runtime.CreateObject("parent");
  SceneObject* child = runtime.CreateObject("child", parent);
  runtime.BeginConstruction();
  Add(parent, "p");
  Recorder* c = Add(child, "c");
  runtime.EndConstruction();
  runtime.Step(kStep);
  journal.clear();
  // Handles are taken before the destruction because the raw pointers must not be used afterwards,
  // while a Ref can still be asked whether its target exists.
  Ref<SceneObject> childRef(child);
  Ref<Recorder> recorderRef(c);
  runtime.Destroy(parent);
  runtime.Step(kStep);
  // The frame records the last updates of both behaviours first, so only the four final entries
  // are compared. They show the whole tree being disabled, parent first, before the first
  // OnDestroy.
  std::vector<std::string> tail(journal.end() - 4, journal.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}));
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(recorderRef);
  EXPECT_EQ(runtime.ObjectCount(), 0u);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForGameTime) {
  SceneObject* object = runtime.CreateObject("a");
  Ref<SceneObject> ref(object);
  runtime.Step(kStep);
  runtime.Destroy(object, 0.5);
  runtime.StepFrames(29, kStep);  // 0.483 s later
  EXPECT_TRUE(ref);
  // Brings the total to 31 frames, about 0.517 s. Going one frame past the nominal 30 keeps
  // rounding in the summed time from deciding the result.
  runtime.StepFrames(2, kStep);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesTheObject) {
  SceneObject* object = runtime.CreateObject("a");
  runtime.BeginConstruction();
  Recorder* r = Add(object, "a");
  runtime.EndConstruction();
  runtime.Step(kStep);
  journal.clear();
  // Given a component instead of an object, Destroy removes just that component; the object is
  // still counted afterwards.
  runtime.Destroy(r);
  runtime.Step(kStep);
  EXPECT_EQ(object->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(runtime.ObjectCount(), 1u);
  EXPECT_EQ(journal.back(), "a.OnDestroy");
}

TEST_F(LifecycleTest, ExceptionInAHookIsReportedAndTheFrameGoesOn) {
  struct Thrower : Behaviour {
    void Update() override { throw std::runtime_error("boom"); }
  };
  LogCapture capture(runtime.Log());
  // Created before the recorder, so in each frame the exception comes ahead of the recorder's
  // Update, which must still run.
  runtime.CreateObject("t")->AddComponent<Thrower>();
  SceneObject* other = runtime.CreateObject("o");
  runtime.BeginConstruction();
  Add(other, "o");
  runtime.EndConstruction();
  runtime.StepFrames(2, kStep);
  // One report for each of the two frames: a behaviour that throws stays enabled and is updated
  // again.
  EXPECT_EQ(capture.Count(LogType::Exception), 2u);
  EXPECT_EQ(capture.Count("boom"), 2u);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "o.Update"), 2);
}

TEST_F(LifecycleTest, FindsByTypeAndTagSkipInactiveAndDestroyed) {
  struct Marker : Behaviour {};
  struct Special : Marker {};
  SceneObject* a = runtime.CreateObject("a");
  a->AddComponent<Marker>();
  SceneObject* b = runtime.CreateObject("b");
  b->AddComponent<Special>();
  b->SetTag("Player");
  SceneObject* c = runtime.CreateObject("c");
  c->AddComponent<Marker>();
  c->SetActive(false);
  EXPECT_EQ(runtime.FindObjectsOfType<Marker>().size(), 2u);  // a and b (derived), not inactive c
  // Passing true includes inactive objects, which adds c to the count.
  EXPECT_EQ(runtime.FindObjectsOfType<Marker>(true).size(), 3u);
  EXPECT_EQ(&runtime.FindObjectOfType<Special>()->Owner(), b);
  EXPECT_EQ(runtime.FindWithTag("Player"), b);
  b->SetTag("Enemy");
  EXPECT_EQ(runtime.FindWithTag("Player"), nullptr);
  EXPECT_EQ(runtime.FindObjectsWithTag("Enemy").size(), 1u);
  runtime.Destroy(b);
  EXPECT_EQ(runtime.FindWithTag("Enemy"), nullptr);  // destroying objects are not found
  runtime.Step(kStep);
  // Even a search that includes inactive objects finds nothing once the frame has completed the
  // destruction.
  EXPECT_EQ(runtime.FindObjectOfType<Special>(true), nullptr);
}

TEST_F(LifecycleTest, WeakHandleToAReusedSlotStaysMissing) {
  SceneObject* first = runtime.CreateObject("first");
  Ref<SceneObject> stale(first);
  runtime.Destroy(first);
  // The slot becomes free only when the frame ends, so this step must come before the second
  // object is created.
  runtime.Step(kStep);
  SceneObject* second = runtime.CreateObject("second");
  EXPECT_EQ(second->Id().index, stale.Id().index);  // the slot is reused...
  EXPECT_FALSE(stale);                              // ...under a new generation
  EXPECT_EQ(Ref<SceneObject>(second).Get(), second);
}

TEST_F(LifecycleTest, FlagsSetDuringAConstructionWaitForItsEnd) {
  runtime.BeginConstruction();
  SceneObject* object = runtime.CreateObject("a");
  Recorder* r = Add(object, "a");
  r->SetEnabled(false);
  object->SetActive(false);
  // Off and on again within the construction cancel out. Only the final flags count at its end: an
  // active object gives Awake, a disabled behaviour gives no OnEnable.
  object->SetActive(true);
  EXPECT_TRUE(journal.empty());
  runtime.EndConstruction();
  EXPECT_EQ(journal, std::vector<std::string>{"a.Awake"});  // woken once, and disabled as authored
}
