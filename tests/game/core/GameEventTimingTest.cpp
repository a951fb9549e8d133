// When queued events, registrations and removals take effect, frame by frame.
#include <string>
#include <vector>

#include "game/core/GameEvent.h"
#include "tests/game/core/CoreTestSupport.h"

namespace tamo {
namespace {

using Strings = std::vector<std::string>;

// The expected strings read listener:argument@frame. Together the tests pin down one pass of the
// pump per frame, in LateUpdate: it first dispatches what the previous pass collected, then lets
// registrations and removals take effect and collects the events queued since. An event therefore
// needs two passes to arrive.
class GameEventTimingTest : public testing::BusTest {};

// Update and LateUpdate of frame 3 come before that frame's pass, so their events are collected in
// 3 and dispatched in 4. The end-of-frame event and the one raised between frames miss that pass,
// are collected in 4 and arrive in 5. The echo is queued during the dispatch of 4, behind those
// two, so it is last in 5.
TEST_F(GameEventTimingTest, RaisedBeforeThePassArrivesNextFrameAfterItTwoFramesLater) {
  // The listener echoes the event raised from Update, from inside the dispatch.
  Listen("E", EventCallback("L", [this](const std::any& args) {
           Record("L", args);
           // Only one argument is answered; echoing every one would raise a new event on each
           // dispatch without end.
           if (testing::ArgText(args) == "update") GameEvent::TriggerEvent("E", std::string("echo"));
         }));
  testing::ProbeBehaviour* probe = MakeProbe("Raiser");
  probe->onUpdate = [&] {
    if (Frame() == 3) GameEvent::TriggerEvent("E", std::string("update"));
  };
  probe->onLateUpdate = [&] {
    if (Frame() == 3) GameEvent::TriggerEvent("E", std::string("late"));
  };
  runtime.AddFrameHook(engine::FramePhase::EndOfFrame, [&] {
    if (Frame() == 3) GameEvent::TriggerEvent("E", std::string("end of frame"));
  });
  StepUntilNext(4);  // frames 2 and 3
  GameEvent::TriggerEvent("E", std::string("between"));
  StepFrames(4);

  EXPECT_EQ(got, (Strings{"L:update@4", "L:late@4", "L:end of frame@5", "L:between@5", "L:echo@5"}));
}

TEST_F(GameEventTimingTest, ListenerRegisteredInTheFrameOfTheEventReceivesIt) {
  // With the pump already running, the test shows a listener joining mid-flight and not the start
  // of the pump.
  Listen("Other", Listener("keeps the pump going"));
  MakeProbe("Late joiner")->onUpdate = [&] {
    if (Frame() != 3) return;
    GameEvent::TriggerEvent("E", 1);
    // Registering after the raise is still in time, because the dispatch only comes with the pass
    // of frame 4.
    GameEvent::RegisterToEvent("E", Listener("L"));
  };
  StepFrames(5);
  EXPECT_EQ(got, (Strings{"L:1@4"}));
}

TEST_F(GameEventTimingTest, RemovedListenerStillGetsTheDispatchOfItsFrameButNoneOfItsEvents) {
  EventCallback listener = Listener("L");
  Listen("E", listener);
  MakeProbe("Raiser")->onUpdate = [&] {
    if (Frame() == 3) GameEvent::TriggerEvent("E", 3);
    if (Frame() == 4) {
      // Removal goes by equality, not identity. It is asked for in the Update of frame 4, before
      // the pass, yet that pass still delivers 3; the event 4 would be due in frame 5, when the
      // listener is gone.
      GameEvent::UnRegisterEvent("E", Listener("L"));  // a fresh but equal callback
      GameEvent::TriggerEvent("E", 4);
    }
  };
  StepFrames(6);
  EXPECT_EQ(got, (Strings{"L:3@4"}));
  EXPECT_EQ(GameEvent::GetInstance().ListenerCount("E"), 0u);
  // Removing the last listener empties the entry but does not erase it.
  EXPECT_TRUE(GameEvent::GetInstance().HasEntry("E"));
}

TEST_F(GameEventTimingTest, ArgumentsArriveGroupedByNameInFirstRaisedOrder) {
  Listen("A", Listener("A"));
  Listen("B", Listener("B"));
  GameEvent::TriggerEvent("A", 1);
  GameEvent::TriggerEvent("B", 2);
  GameEvent::TriggerEvent("A", 3);
  StepFrame();  // collected
  // The order starts afresh once a dispatch has emptied the names.
  GameEvent::TriggerEvent("B", 4);
  // These two are collected in frame 4, after its dispatch, so B leads in 5. Had the first order
  // been kept, A:5 would come first.
  GameEvent::TriggerEvent("A", 5);
  StepFrames(2);
  EXPECT_EQ(got, (Strings{"A:1@4", "A:3@4", "B:2@4", "B:4@5", "A:5@5"}));
}

TEST_F(GameEventTimingTest, EventRaisedBeforeAnyListenerWaitsForThePump) {
  GameEvent::TriggerEvent("E", 7);
  StepFrames(3);
  EXPECT_FALSE(GameEvent::GetInstance().IsPumpRunning());
  EXPECT_EQ(GameEvent::GetInstance().WaitingEvents(), 1u);

  GameEvent::RegisterToEvent("E", Listener("L"));
  EXPECT_TRUE(GameEvent::GetInstance().IsPumpRunning());
  EXPECT_EQ(runtime.Routines().Count(engine::Segment::LateUpdate), 1u);
  StepFrames(3);
  // Registration follows frame 3, so the new pump collects the waiting event in 4 and delivers it
  // in 5.
  EXPECT_EQ(got, (Strings{"L:7@5"}));
}

TEST_F(GameEventTimingTest, OnlyRegistrationStartsThePump) {
  GameEvent::TriggerEvent("E");
  GameEvent::UnRegisterEvent("E", Listener("L"));
  GameEvent::UnregisterEvent(Listener("L"));
  GameEvent::ClearAllEventsByName("E");
  GameEvent::ClearAllEvents();
  GameEvent::TriggerEventImmediately("E");
  EXPECT_FALSE(GameEvent::GetInstance().IsPumpRunning());
  EXPECT_EQ(runtime.Routines().Count(), 0u);
}

TEST_F(GameEventTimingTest, StoppedPumpIsRestartedByTheNextRegistration) {
  Listen("E", Listener("L"));
  GameEvent::GetInstance().PumpHandle().Stop();
  GameEvent::TriggerEvent("E", 1);
  StepFrames(3);
  EXPECT_TRUE(got.empty());

  // Registering for an unrelated event is enough: the listener of E and the event queued while the
  // pump stood still both outlive the stop.
  GameEvent::RegisterToEvent("F", Listener("M"));  // its first pass is in frame 5
  EXPECT_TRUE(GameEvent::GetInstance().IsPumpRunning());
  StepFrames(3);
  EXPECT_EQ(got, (Strings{"L:1@6"}));
}

TEST_F(GameEventTimingTest, EachRuntimeHasItsOwnBus) {
  engine::Runtime other;
  Listen("E", Listener("here"));
  {
    // The static calls act on the runtime in scope, so this event and listener belong to the other
    // bus; the event raised after the block goes to the fixture's.
    engine::Runtime::Scope otherScope(other);
    GameEvent::TriggerEvent("E", 1);
    GameEvent::RegisterToEvent("E", Listener("there"));
  }
  GameEvent::TriggerEvent("E", 2);
  for (int i = 0; i < 3; ++i) {
    StepFrame();
    other.Step(testing::FrameStep);
  }
  // Frames are this fixture's runtime's: both step in lockstep.
  EXPECT_EQ(got, (Strings{"here:2@3", "there:1@3"}));
}

}  // namespace
}  // namespace tamo
