/*
 * Drives coroutine routines through a Runtime that is stepped by hand, so frame counts and elapsed
 * time are exact inputs. Routines append strings to a shared log, and the tests compare that log
 * with the order in which the bodies should have run. Starting a routine runs its body up to the
 * first wait; later progress comes from Step or StepFrames. The handle returned by Start is then
 * used to check or control the routine's life.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"

using namespace tamo::engine;

namespace {

constexpr double kStep = 0.1;

struct SchedulerTest : ::testing::Test {
  // Declared before the runtime so that it is destroyed after it; suspended routines owned by the
  // scheduler refer to this log.
  std::vector<std::string> log;
  Runtime runtime;
  Scheduler& scheduler = runtime.Routines();

  // Logs before each wait, so `steps` waits need that many frames after the start before the end
  // marker: 2 steps give a0 at the start, a1 in frame one and a-end in frame two. The name is
  // taken by value because the body still reads it after the caller's argument is gone.
  Routine Counting(std::string name, int steps) {
    for (int i = 0; i < steps; ++i) {
      log.push_back(name + std::to_string(i));
      co_await NextFrame();
    }
    log.push_back(name + "-end");
  }

  RoutineHandle StartTagged(std::string name, int steps, SingleRoutine single) {
    RoutineOptions options;
    options.tag = "job";
    options.single = single;
    return scheduler.Start(Counting(std::move(name), steps), options);
  }
};

}  // namespace

TEST_F(SchedulerTest, FirstStepRunsAtStartThenOncePerFrame) {
  RoutineHandle handle = scheduler.Start(Counting("a", 2), Segment::Update);
  EXPECT_EQ(log, std::vector<std::string>{"a0"});
  runtime.Step(kStep);
  EXPECT_EQ(log, (std::vector<std::string>{"a0", "a1"}));
  EXPECT_TRUE(handle.IsRunning());
  // The second resume finds i == 2, leaves the loop and finishes in this same frame, so no extra
  // step is needed before the handle reports the end.
  runtime.Step(kStep);
  EXPECT_EQ(log.back(), "a-end");
  EXPECT_FALSE(handle.IsRunning());
}

TEST_F(SchedulerTest, SecondsWaitOnTheSegmentClock) {
  // The body reaches `log` through the closure, so the lambda is kept in a named variable that
  // lives across the steps; `name` is a parameter and is kept with the coroutine itself.
  auto waiting = [&](std::string name) -> Routine {
    co_await Seconds(0.5);
    log.push_back(name);
  };
  runtime.Clock().SetTimeScale(0.5f);  // game time runs at half speed
  scheduler.Start(waiting("scaled"), Segment::Update);
  scheduler.Start(waiting("unscaled"), Segment::RealtimeUpdate);
  // Four frames are 0.4 s unscaled but only 0.2 s of game time, so both waits of 0.5 s are still
  // open.
  runtime.StepFrames(4, kStep);
  EXPECT_TRUE(log.empty());
  runtime.Step(kStep);  // 0.5 s unscaled
  EXPECT_EQ(log, std::vector<std::string>{"unscaled"});
  runtime.StepFrames(5, kStep);  // 0.5 s of game time
  EXPECT_EQ(log, (std::vector<std::string>{"unscaled", "scaled"}));
}

TEST_F(SchedulerTest, SingleRoutinePolicies) {
  struct Case {
    SingleRoutine policy;
    std::vector<std::string> expected;
  };
  // Both routines start before any frame. None interleaves them, Refuse drops b, Replace ends a
  // after its a0, and Wait holds back even b0 until a has ended.
  const std::vector<Case> cases = {
      {SingleRoutine::None, {"a0", "b0", "a1", "b1", "a-end", "b-end"}},
      {SingleRoutine::Refuse, {"a0", "a1", "a-end"}},
      {SingleRoutine::Replace, {"a0", "b0", "b1", "b-end"}},
      {SingleRoutine::Wait, {"a0", "a1", "a-end", "b0", "b1", "b-end"}},
  };
  for (const Case& c : cases) {
    // A new runtime per policy keeps tagged routines of one case from counting as running in the
    // next; the log is shared and has to be cleared by hand.
    Runtime fresh;
    log.clear();
    RoutineOptions options;
    options.tag = "job";
    options.single = c.policy;
    RoutineHandle a = fresh.Routines().Start(Counting("a", 2), options);
    RoutineHandle b = fresh.Routines().Start(Counting("b", 2), options);
    EXPECT_EQ(a == b, c.policy == SingleRoutine::Refuse);  // a refused start hands back the running one
    fresh.StepFrames(6, kStep);
    EXPECT_EQ(log, c.expected) << "policy " << static_cast<int>(c.policy);
  }
}

TEST_F(SchedulerTest, StopPauseAndTagControl) {
  RoutineHandle a = scheduler.Start(Counting("a", 10), Segment::Update);
  StartTagged("t", 10, SingleRoutine::None);
  a.Pause();
  // a logged a0 at its start and was paused before any frame, so these two frames must not bring
  // a1.
  runtime.StepFrames(2, kStep);
  EXPECT_EQ(std::count(log.begin(), log.end(), "a1"), 0);
  a.Resume();
  runtime.Step(kStep);
  EXPECT_EQ(std::count(log.begin(), log.end(), "a1"), 1);
  // Only t carries the tag, and with 10 steps it is still running after three frames, so exactly
  // one routine is stopped.
  EXPECT_EQ(scheduler.StopTag("job"), 1);
  a.Stop();
  EXPECT_FALSE(a.IsRunning());
  size_t before = log.size();
  runtime.StepFrames(2, kStep);
  EXPECT_EQ(log.size(), before);
}

TEST_F(SchedulerTest, BoundRoutineEndsWithItsObject) {
  SceneObject* owner = runtime.CreateObject("owner");
  // With 100 steps the routine cannot finish by itself within the three frames below; only its
  // owner's destruction can end it.
  RoutineHandle handle = runtime.StartRoutine(Counting("a", 100), Segment::Update, owner);
  runtime.Step(kStep);
  runtime.Destroy(owner);
  runtime.Step(kStep);  // destroyed at the end of this frame
  size_t before = log.size();
  runtime.Step(kStep);
  EXPECT_EQ(log.size(), before);
  EXPECT_FALSE(handle.IsRunning());
}

TEST_F(SchedulerTest, AwaitingAChildRoutineAndAHandle) {
  auto parent = [&]() -> Routine {
    log.push_back("parent-begin");
    co_await Counting("child", 2);
    log.push_back("parent-end");
  };
  scheduler.Start(parent(), Segment::Update);
  runtime.StepFrames(3, kStep);
  EXPECT_EQ(log, (std::vector<std::string>{"parent-begin", "child0", "child1", "child-end", "parent-end"}));

  log.clear();
  RoutineHandle other = scheduler.Start(Counting("other", 1), Segment::Update);
  // The handle is captured by value. Awaiting it waits for a routine the scheduler already runs,
  // whereas the parent above awaits a routine it has just created.
  auto waiter = [&, other]() -> Routine {
    co_await other;
    log.push_back("waited");
  };
  scheduler.Start(waiter(), Segment::Update);
  runtime.StepFrames(3, kStep);
  EXPECT_EQ(log, (std::vector<std::string>{"other0", "other-end", "waited"}));
}

TEST_F(SchedulerTest, UntilAndWhileResumeInALaterFrame) {
  bool open = true;
  auto gate = [&]() -> Routine {
    co_await Until([&] { return !open; });
    log.push_back("closed");
    co_await While([&] { return !open; });
    log.push_back("reopened");
  };
  scheduler.Start(gate(), Segment::LateUpdate);
  open = false;
  EXPECT_TRUE(log.empty());  // never in the frame the wait began
  runtime.Step(kStep);
  EXPECT_EQ(log, std::vector<std::string>{"closed"});
  // `open` is still false here, so the While condition holds and the routine stays suspended for
  // this frame.
  runtime.Step(kStep);
  open = true;
  runtime.Step(kStep);
  EXPECT_EQ(log.back(), "reopened");
}

TEST_F(SchedulerTest, ThrowingRoutineEndsAndIsReported) {
  LogCapture capture(runtime.Log());
  auto failing = [&]() -> Routine {
    // Waiting once first makes the throw happen inside Step rather than inside Start.
    co_await NextFrame();
    throw std::runtime_error("routine broke");
  };
  RoutineHandle handle = scheduler.Start(failing(), Segment::Update);
  runtime.Step(kStep);
  EXPECT_FALSE(handle.IsRunning());
  EXPECT_EQ(capture.Count("routine broke"), 1u);
  EXPECT_EQ(capture.Count(LogType::Exception), 1u);
}

TEST_F(SchedulerTest, SlowSegmentRunsAboutSevenTimesASecond) {
  int ticks = 0;
  auto slow = [&]() -> Routine {
    for (;;) {
      ++ticks;
      co_await NextFrame();
    }
  };
  scheduler.Start(slow(), Segment::SlowUpdate);
  // Drops the tick made when the routine started, so only the 60 frames, one second in all, are
  // counted.
  ticks = 0;
  runtime.StepFrames(60, 1.0 / 60.0);
  EXPECT_GE(ticks, 6);
  EXPECT_LE(ticks, 8);
}
