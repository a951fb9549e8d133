// The bus's operations and edge cases: duplicates, removals, immediate delivery,
// owners that go away, failing listeners, targeted events and clears.
#include <stdexcept>
#include <string>
#include <vector>

#include "game/core/GameEvent.h"
#include "tests/game/core/CoreTestSupport.h"

namespace tamo {
namespace {

using Strings = std::vector<std::string>;

class GameEventTest : public testing::BusTest {
 protected:
  // Listeners are added and events raised through the static calls; this gives the tests the
  // instance for reading counts and entries.
  GameEvent& Bus() { return GameEvent::GetInstance(); }
};

// Entries in got read "listener:argument@frame". Each Listen here takes one frame, and an event
// raised between frames is collected in the next frame and dispatched in the one after. Two
// Listens and that delay give 2 + 2 = frame 4.
TEST_F(GameEventTest, CallbackRegisteredTwiceIsCalledTwiceUntilOneRemoval) {
  Listen("E", Listener("L"));
  Listen("E", Listener("L"));
  GameEvent::TriggerEvent("E", 1);
  StepFrames(2);
  EXPECT_EQ(got, (Strings{"L:1@4", "L:1@4"}));

  got.clear();
  GameEvent::UnRegisterEvent("E", Listener("L"));
  // Lets the queued removal take effect in frame 5, so the event raised after it arrives in frame
  // 7.
  StepFrame();
  GameEvent::TriggerEvent("E", 2);
  StepFrames(2);
  EXPECT_EQ(got, (Strings{"L:2@7"}));
}

// The list is L, M, L. Dropping the last L leaves L, M, whereas dropping the first would leave M,
// L, so the order of the calls tells which one went. The unknown callback and the unknown name
// must change nothing.
TEST_F(GameEventTest, RemovalTakesTheLastOccurrence) {
  Listen("E", Listener("L"));
  Listen("E", Listener("M"));
  Listen("E", Listener("L"));
  GameEvent::UnRegisterEvent("E", Listener("L"));
  GameEvent::UnRegisterEvent("E", Listener("absent"));
  GameEvent::UnRegisterEvent("no such name", Listener("L"));
  StepFrame();
  GameEvent::TriggerEvent("E", 1);
  StepFrames(2);
  EXPECT_EQ(got, (Strings{"L:1@6", "M:1@6"}));
}

TEST_F(GameEventTest, UnregisterEventRemovesTheCallbackFromEveryName) {
  Listen("A", Listener("L"));
  Listen("A", Listener("M"));
  Listen("B", Listener("L"));
  Listen("B", Listener("M"));
  GameEvent::UnregisterEvent(Listener("L"));
  StepFrame();
  GameEvent::TriggerEvent("A", 1);
  GameEvent::TriggerEvent("B", 2);
  StepFrames(2);
  // Both events come in the same pass and in the order they were raised, each reaching only M.
  EXPECT_EQ(got, (Strings{"M:1@7", "M:2@7"}));
  EXPECT_EQ(Bus().ListenerCount("A"), 1u);
  EXPECT_EQ(Bus().ListenerCount("B"), 1u);
}

TEST_F(GameEventTest, ListenerRemovingItselfGetsTheRestOfTheDispatch) {
  Listen("E", EventCallback("self", [this](const std::any& args) {
           Record("self", args);
           // Owner and key alone identify a callback, so a null function is enough to name the one
           // to remove.
           GameEvent::UnRegisterEvent("E", EventCallback("self", nullptr));
         }));
  GameEvent::TriggerEvent("E", 1);
  // All three events are waiting together and are dispatched in one pass. The removal queued
  // during the first does not touch the list until that pass is over, so the listener still gets 2
  // and 3 but not 4.
  GameEvent::TriggerEvent("E", 2);
  GameEvent::TriggerEvent("E", 3);
  StepFrames(2);
  GameEvent::TriggerEvent("E", 4);
  StepFrames(2);
  EXPECT_EQ(got, (Strings{"self:1@3", "self:2@3", "self:3@3"}));
}

// Changing the list or the event queue while it is being walked would be unsafe, so both requests
// wait. "spawned" misses the event that created it, though it is listed afterwards. F is raised
// inside the pass of frame 4 and arrives in frame 5, one frame sooner than an event raised between
// frames.
TEST_F(GameEventTest, ListenersRegisteringAndRaisingDuringDispatchAreQueued) {
  Listen("E", EventCallback("spawner", [this](const std::any& args) {
           Record("spawner", args);
           GameEvent::RegisterToEvent("E", Listener("spawned"));
           GameEvent::TriggerEvent("F", args);
         }));
  Listen("F", Listener("F"));
  GameEvent::TriggerEvent("E", 1);
  StepFrames(3);
  EXPECT_EQ(got, (Strings{"spawner:1@4", "F:1@5"}));
  EXPECT_EQ(Bus().ListenerCount("E"), 2u);
}

// Immediate delivery looks first for an entry under the name. Only when there is none does it call
// the matching registrations still in the queue, so that a listener added in the same frame is not
// missed. Those calls do not use the registrations up.
TEST_F(GameEventTest, ImmediateDeliveryReachesWaitingRegistrationsOnlyWithoutAnEntry) {
  GameEvent::RegisterToEvent("scene loaded", Listener("waiting"));
  GameEvent::RegisterToEvent("other", Listener("other"));
  GameEvent::TriggerEventImmediately("scene loaded", std::string("Room1"));
  EXPECT_EQ(got, (Strings{"waiting:Room1@0"}));
  EXPECT_EQ(Bus().WaitingRegistrations(), 2u) << "the waiting registrations stay queued";

  // Once applied, the registration is reached through the entry, exactly once.
  StepFrame();
  got.clear();
  GameEvent::TriggerEventImmediately("scene loaded", std::string("Room2"));
  // A second "waiting" here would mean that the registration had been left in the queue after
  // being moved to the entry.
  EXPECT_EQ(got, (Strings{"waiting:Room2@1"}));

  // An entry with an empty list wins over a waiting registration: nothing is called.
  GameEvent::UnRegisterEvent("scene loaded", Listener("waiting"));
  StepFrame();
  GameEvent::RegisterToEvent("scene loaded", Listener("late"));
  got.clear();
  GameEvent::TriggerEventImmediately("scene loaded", std::string("Room3"));
  EXPECT_TRUE(got.empty());
}

// The first listener adds to the very queue being walked. Only the two registrations present at
// the start may be called, and the growth must not upset the walk; the new one brings the waiting
// count to 2 + 1 = 3.
TEST_F(GameEventTest, ImmediateDeliveryToWaitingListenersThatRegisterMore) {
  GameEvent::RegisterToEvent("E", EventCallback("grows", [this](const std::any& args) {
                               Record("grows", args);
                               GameEvent::RegisterToEvent("E", Listener("added while called"));
                             }));
  GameEvent::RegisterToEvent("E", Listener("second"));
  GameEvent::TriggerEventImmediately("E", 1);
  EXPECT_EQ(got, (Strings{"grows:1@0", "second:1@0"}));
  EXPECT_EQ(Bus().WaitingRegistrations(), 3u);
}

TEST_F(GameEventTest, CallbackOfADestroyedOwnerIsNeverCalled) {
  engine::SceneObject* owner = runtime.CreateObject("Transition screen");
  // One listener is owned by an object and one by a component, since either kind of owner can be
  // destroyed by itself.
  testing::ProbeBehaviour* component = MakeProbe("Camera shake");
  Listen("E", Listener("screen", owner));
  Listen("E", Listener("shake", component));
  Listen("E", Listener("plain"));
  runtime.Destroy(owner);
  runtime.Destroy(component);
  StepFrame();  // destroyed at the end of this frame
  // Destroying an owner does not touch the lists, so all three are still counted until a dispatch
  // comes across them.
  EXPECT_EQ(Bus().ListenerCount("E"), 3u);

  GameEvent::TriggerEvent("E", 1);
  StepFrames(2);
  GameEvent::TriggerEventImmediately("E", 2);
  EXPECT_EQ(got, (Strings{"plain:1@6", "plain:2@6"}));
  EXPECT_EQ(Bus().ListenerCount("E"), 1u) << "gone owners drop out once seen";
}

TEST_F(GameEventTest, OwnerDestroyedDuringAPassIsStillCalledUntilTheFrameEnds) {
  engine::SceneObject* owner = runtime.CreateObject("Enemy");
  // The listener runs again after the object is gone, so it goes through a Ref instead of keeping
  // the bare pointer.
  engine::Ref<engine::SceneObject> target(owner);
  Listen("E", EventCallback("killer", [&](const std::any& args) {
           Record("killer", args);
           runtime.Destroy(target.Get());
         }));
  Listen("E", Listener("victim", owner));
  GameEvent::TriggerEvent("E", 1);
  GameEvent::TriggerEvent("E", 2);
  StepFrames(2);
  GameEvent::TriggerEvent("E", 3);
  StepFrames(2);
  // Destroy only marks the object until the frame ends. The victim is therefore still called for
  // both events of frame 4, although the killer ran before it each time, and is missing in frame
  // 6.
  EXPECT_EQ(got, (Strings{"killer:1@4", "victim:1@4", "killer:2@4", "victim:2@4", "killer:3@6"}));
  EXPECT_EQ(Bus().ListenerCount("E"), 1u);
}

TEST_F(GameEventTest, WaitingRegistrationOfAnOwnerDestroyedMeanwhileIsNeverCalled) {
  Listen("Other", Listener("keeps the pump going"));
  engine::SceneObject* owner = runtime.CreateObject("Short-lived");
  // Registered after this frame's pass, destroyed at its end: it waits with a gone owner.
  runtime.AddFrameHook(engine::FramePhase::NetworkSend, [&] {
    if (Frame() != 3) return;
    GameEvent::RegisterToEvent("E", Listener("gone", owner));
    runtime.Destroy(owner);
  });
  // Runs frame 3 with its hook and stops before frame 4, where the pump would apply the
  // registration.
  StepUntilNext(4);
  ASSERT_EQ(Bus().WaitingRegistrations(), 1u);
  // There is no entry yet, so this goes through the waiting queue and must check the owner there
  // as well. The later calls test the same rule for queued dispatch and for immediate delivery
  // through the entry.
  GameEvent::TriggerEventImmediately("E", 1);
  GameEvent::TriggerEvent("E", 2);
  StepFrames(3);
  GameEvent::TriggerEventImmediately("E", 3);
  EXPECT_TRUE(got.empty());
  // Applying the registration still made an entry for the name, but the listener with the gone
  // owner is not left in it.
  EXPECT_TRUE(Bus().HasEntry("E"));
  EXPECT_EQ(Bus().ListenerCount("E"), 0u);
}

// Each listener call is guarded separately: the exception is reported, then the next listener and
// the next event follow in the same frame.
TEST_F(GameEventTest, FailingListenerIsReportedAndTheBusGoesOn) {
  Listen("E", EventCallback("fails", [](const std::any&) { throw std::runtime_error("listener failed"); }));
  Listen("E", Listener("after"));
  Listen("F", Listener("F"));
  GameEvent::TriggerEvent("E", 1);
  GameEvent::TriggerEvent("F", 2);
  StepFrames(2);
  EXPECT_EQ(got, (Strings{"after:1@5", "F:2@5"}));
  EXPECT_EQ(capture.Count("std::runtime_error: listener failed"), 1u);

  GameEvent::TriggerEventImmediately("E", 3);
  GameEvent::TriggerEvent("E", 4);
  StepFrames(2);
  // The pump must survive a listener's exception; had it ended, event 4 would stay undelivered.
  EXPECT_TRUE(Bus().IsPumpRunning());
  EXPECT_EQ(got, (Strings{"after:1@5", "F:2@5", "after:3@5", "after:4@7"}));
  // Three dispatches of "E" reached the failing listener, two queued and one immediate, and each
  // is reported anew.
  EXPECT_EQ(capture.Count(engine::LogType::Exception), 3u);
}

// The target is compared with the owner of the first listener only. The call for second is dropped
// although second listens too, and the one for first reaches both listeners. An unknown name, a
// null target or a first listener without an owner delivers nothing.
TEST_F(GameEventTest, TargetObjectEventNeedsTheOwnerOfTheFirstListener) {
  engine::SceneObject* first = runtime.CreateObject("First");
  engine::SceneObject* second = runtime.CreateObject("Second");
  engine::SceneObject* stranger = runtime.CreateObject("Stranger");
  Listen("E", Listener("first", first));
  Listen("E", Listener("second", second));
  Listen("Plain", Listener("plain"));
  GameEvent::TriggerTargetObjectEvent(second, "E", std::string("to second"));
  GameEvent::TriggerTargetObjectEvent(stranger, "E", std::string("to stranger"));
  GameEvent::TriggerTargetObjectEvent(nullptr, "E", std::string("to nobody"));
  GameEvent::TriggerTargetObjectEvent(first, "Unknown", std::string("no list"));
  GameEvent::TriggerTargetObjectEvent(first, "Plain", std::string("no owner"));
  GameEvent::TriggerTargetObjectEvent(first, "E", std::string("to first"));
  StepFrames(2);
  // Only the last of the six calls gets through, in frame 3 + 2 = 5 after the three Listens.
  EXPECT_EQ(got, (Strings{"first:to first@5", "second:to first@5"}));
}

TEST_F(GameEventTest, ClearByNameEmptiesTheListAndKeepsTheEntry) {
  Listen("E", Listener("L"));
  Listen("E", Listener("M"));
  GameEvent::ClearAllEventsByName("E");
  // Clearing an unknown name must not create an entry for it, which is checked below.
  GameEvent::ClearAllEventsByName("no entry");
  GameEvent::TriggerEvent("E", 1);  // collected before the clear, dispatched after it
  StepFrames(2);
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(Bus().HasEntry("E"));
  EXPECT_FALSE(Bus().HasEntry("no entry"));
  EXPECT_EQ(Bus().ListenerCount("E"), 0u);
}

// An id is another way to name the same list, so calls by id and by name can be mixed freely.
// Asking for the id twice gives the same one, and it works before anything is registered.
TEST_F(GameEventTest, NamesResolvedToIdsMeetTheSameListenersAsTheNames) {
  EventId e = GameEvent::GetEventId("E");
  EXPECT_EQ(GameEvent::GetEventId("E"), e);
  EXPECT_NE(GameEvent::GetEventId("e"), e) << "names are compared exactly";
  EXPECT_FALSE(Bus().HasEntry("E")) << "resolving a name makes no entry";

  GameEvent::RegisterToEvent(e, Listener("by id"));
  GameEvent::TriggerEventImmediately(e, 0);  // still waiting: reached through the queue
  Listen("E", Listener("by name"));
  GameEvent::TriggerEvent(e, 1);
  // Raised by name right after one raised by id: both reach both listeners in frame 3, in the
  // order raised, so the two forms share one queue.
  GameEvent::TriggerEvent("E", 2);
  StepFrames(2);
  GameEvent::TriggerEventImmediately(e, 3);
  GameEvent::UnRegisterEvent(e, Listener("by name"));
  StepFrame();
  GameEvent::TriggerEvent(e, 4);
  StepFrames(2);
  EXPECT_EQ(got, (Strings{"by id:0@0", "by id:1@3", "by name:1@3", "by id:2@3", "by name:2@3", "by id:3@3",
                          "by name:3@3", "by id:4@6"}));
}

TEST_F(GameEventTest, IdThisBusNeverGaveIsRefusedWithAnErrorLine) {
  // The empty id, and one that another device's bus gave past this one's names.
  engine::Runtime other;
  EventId foreign;
  {
    // The scope ends with this block, so the calls further down go to the fixture's own bus again.
    engine::Runtime::Scope otherScope(other);
    GameEvent::GetEventId("A");
    // The second name is used because ids from different buses could coincide; this one has to lie
    // beyond what the fixture's bus has given.
    foreign = GameEvent::GetEventId("B");
  }
  for (EventId bad : {EventId{}, foreign}) {
    GameEvent::RegisterToEvent(bad, Listener("L"));
    GameEvent::TriggerEvent(bad, 1);
    GameEvent::TriggerEventImmediately(bad, 2);
    GameEvent::UnRegisterEvent(bad, Listener("L"));
  }
  // A refused registration or event must not be queued, nor even start the pump.
  EXPECT_FALSE(Bus().IsPumpRunning());
  EXPECT_EQ(Bus().WaitingRegistrations(), 0u);
  EXPECT_EQ(Bus().WaitingEvents(), 0u);
  EXPECT_TRUE(got.empty());
  // Two bad ids times four calls each, every one with its own error line.
  EXPECT_EQ(capture.Count("was not given by this device's bus"), 8u);
}

TEST_F(GameEventTest, ClearAllEventsDropsOnlyWaitingRegistrations) {
  Listen("E", Listener("applied"));
  GameEvent::RegisterToEvent("E", Listener("waiting"));
  // The listener already applied keeps its place, and the one still in the queue is thrown away
  // before any frame could apply it.
  GameEvent::ClearAllEvents();
  GameEvent::TriggerEvent("E", 1);
  StepFrames(2);
  EXPECT_EQ(got, (Strings{"applied:1@3"}));
}

// Game code that holds its device raises and listens on that device's bus, with no device
// made current first; another device's bus hears nothing of it.
TEST(GameEventDeviceTest, TheDeviceNamedInACallIsTheBusUsed) {
  engine::Runtime first, second;
  std::vector<int> heard;
  // No fixture is used, so no runtime is current. This makes sure that the calls below can find
  // their bus only through the device passed to them.
  ASSERT_EQ(engine::Runtime::CurrentOrNull(), nullptr);
  for (engine::Runtime* device : {&first, &second})
    GameEvent::RegisterToEvent(*device, "Boom",
                               EventCallback("ears", [&heard, device, &first](const std::any& args) {
                                 // The sign marks which device's listener heard the event: 7 stays
                                 // 7 on the first, and 9 becomes -9 on the second.
                                 heard.push_back(std::any_cast<int>(args) * (device == &first ? 1 : -1));
                               }));
  GameEvent::TriggerEvent(first, "Boom", 7);
  // The id has to come from the same device it is used with, so the lookup names first as well.
  GameEvent::TriggerEvent(first, GameEvent::GetEventId(first, "Boom"), 8);
  for (int frame = 0; frame < 3; ++frame) {
    // The registrations are still waiting when the events are raised; stepping applies them before
    // the events are dispatched, so both are heard. The second device is stepped too, to show that
    // it stays silent because its bus has no event and not because it stands still.
    first.Step(1.0 / 60);
    second.Step(1.0 / 60);
  }
  EXPECT_EQ(heard, (std::vector<int>{7, 8}));
  GameEvent::TriggerEventImmediately(second, "Boom", 9);
  EXPECT_EQ(heard, (std::vector<int>{7, 8, -9}));
}

}  // namespace
}  // namespace tamo
