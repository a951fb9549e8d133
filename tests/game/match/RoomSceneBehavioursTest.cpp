/*
 * Checks how barriers and the first level's load request react to the room that RoomManager
 * reports. Tests build managers, barriers and requests inside one runtime, then step frames so
 * that start-up code runs and raised events get delivered, and finally look at active flags, log
 * lines and recorded effects. RoomManager has no drawn room list until OnStartServer runs, and
 * several tests depend on that gap. Shakes and sounds are counted only from RecordShakesAndSounds
 * on, so it must run before the event under test is raised.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/audio/SoundPort.h"
#include "game/match/Barrier.h"
#include "game/match/MatchManager.h"
#include "game/match/RoomManager.h"
#include "game/match/SetFirstLevel.h"
#include "tests/game/core/SceneLoadingTestSupport.h"

namespace tamo {
namespace {

using engine::SceneObject;

// A device of the scene-loading fixtures (rooms "RoomA" and "RoomB") with the match's
// managers drawn over those two rooms.
class RoomSceneBehaviours : public testing::SceneLoadingTest {
 protected:
  RoomManager* MakeRooms() {
    // The object stays inactive until its room list is set, so the components wake with the list
    // in place. Drawing the list is left to the caller, through OnStartServer.
    SceneObject* managers = runtime.CreateObjectInScene("Managers", boot);
    managers->SetActive(false);
    managers->AddComponent<MatchManager>();
    RoomManager* rooms = managers->AddComponent<RoomManager>();
    rooms->SetRoomList(RoomListBuilder::FromSlots({{"RoomA"}, {"RoomB"}}));
    managers->SetActive(true);
    return rooms;
  }
  // A barrier in a scene of its own, its exit object beside it.
  Barrier* MakeBarrier(const std::string& sceneName, bool withExit = true) {
    // The scene carries the room's name because the barrier takes its mySceneName from it, and
    // Barrier::GetInstance looks barriers up by that name.
    engine::SceneId scene = runtime.Scenes().CreateScene(sceneName);
    SceneObject* object = runtime.CreateObjectInScene("Barrier", scene);
    object->SetActive(false);
    Barrier* barrier = object->AddComponent<Barrier>();
    if (withExit) {
      SceneObject* exit = runtime.CreateObjectInScene("Top Barrier", scene);
      exit->SetParent(object);
      barrier->topBarrier = engine::Ref<SceneObject>(exit);
    }
    object->SetActive(true);
    return barrier;
  }
  void RecordShakesAndSounds() {
    GameEvent::RegisterToEvent("RoomTransitionShake",
                               EventCallback("count shakes", [this](const std::any&) { ++shakes; }));
    SceneObject* soundOwner = runtime.CreateObjectInScene("GameSounds", boot);
    // Only the middle callback records. A sound played through either of the other two would leave
    // the list empty.
    SoundPort::Bind(
        runtime, *soundOwner, [](Audio::SoundsetCategory, const std::string&, engine::Vector3, int) {},
        [this](Audio::SoundsetCategory category, const std::string& set, int index) {
          sounds.push_back(std::to_string(static_cast<int>(category)) + " " + set + " " +
                           std::to_string(index));
        },
        [](Audio::SoundsetCategory, const std::string&, int) {});
  }

  // Raises the event and steps through it and the shake it may raise.
  void RaiseOpenTopBarrier() {
    GameEvent::TriggerEvent("OpenTopBarrier");
    // An event is delivered on a later frame than the one that raised it. The barrier raises its
    // shake while handling the first event, so that second event needs further frames before the
    // counter sees it.
    StepFrames(3);
  }

  int shakes = 0;
  std::vector<std::string> sounds;
};

TEST_F(RoomSceneBehaviours, OnlyTheBarrierOfTheRoomLeftBehindOpens) {
  RoomManager* rooms = MakeRooms();
  rooms->OnStartServer();
  rooms->IncreaseRoomIndex();  // the players have moved on from RoomA to RoomB
  Barrier* left = MakeBarrier("RoomA");
  Barrier* current = MakeBarrier("RoomB");
  RecordShakesAndSounds();
  // Lets both barriers start up before the event is raised; the scene name is checked after this
  // step.
  StepFrame();
  EXPECT_EQ(left->mySceneName, "RoomA");

  RaiseOpenTopBarrier();
  EXPECT_FALSE(left->topBarrier->ActiveSelf());
  EXPECT_TRUE(current->topBarrier->ActiveSelf());
  EXPECT_EQ(shakes, 1);
  EXPECT_EQ(sounds, std::vector<std::string>{"5 explosion_barrier -1"});  // EXPLOSIONS, no forced index
  EXPECT_EQ(Barrier::GetInstance("RoomB"), current);
  EXPECT_EQ(Barrier::GetInstance("RoomC"), nullptr);
}

TEST_F(RoomSceneBehaviours, ABarrierIgnoresTheEventWhileDisabledOrWithoutARoomManager) {
  Barrier* barrier = MakeBarrier("RoomA");
  RecordShakesAndSounds();
  StepFrame();
  RaiseOpenTopBarrier();  // no room manager yet
  EXPECT_TRUE(barrier->topBarrier->ActiveSelf());

  // The previous room already matches this barrier, so in this phase only its inactive object
  // keeps it shut.
  MakeRooms()->OnStartServer();  // previous room: RoomA, the start room itself
  barrier->Owner().SetActive(false);
  StepFrame();
  RaiseOpenTopBarrier();
  EXPECT_TRUE(barrier->topBarrier->ActiveSelf());
  // The counters are never reset, so zero here covers both ignored events, and the single shake at
  // the end belongs to the third one.
  EXPECT_EQ(shakes, 0);
  EXPECT_TRUE(sounds.empty());

  barrier->Owner().SetActive(true);
  StepFrame();
  RaiseOpenTopBarrier();
  EXPECT_FALSE(barrier->topBarrier->ActiveSelf());
  EXPECT_EQ(shakes, 1);
}

TEST_F(RoomSceneBehaviours, ABarrierWithoutItsExitSaysWhereAndDoesNothing) {
  Barrier* barrier = MakeBarrier("RoomA", false);
  RecordShakesAndSounds();
  // Called directly rather than through the event, so no room manager is needed to reach the
  // missing exit.
  barrier->ShowTopBarrier(false);
  StepFrames(2);
  EXPECT_EQ(capture.Count("Top barrier not set in RoomA"), 1u);
  EXPECT_EQ(shakes, 0);
  EXPECT_TRUE(sounds.empty());

  // Destroyed barriers stay listed but are never found.
  runtime.Destroy(&barrier->Owner());
  StepFrame();
  EXPECT_EQ(Barrier::GetInstance("RoomA"), nullptr);
  EXPECT_EQ(Barrier::instances().size(), 1u);
}

TEST_F(RoomSceneBehaviours, TheFirstLevelLoadsTheCurrentRoomOnceTheListIsDrawn) {
  MakeLoader();
  RoomManager* rooms = MakeRooms();
  // The request is authored asleep and without a scene; SetFirstLevel wakes it.
  runtime.BeginConstruction();
  SceneObject* requestObject = runtime.CreateObject("First Room Request");
  requestObject->SetActive(false);
  LoadScene* request = requestObject->AddComponent<LoadScene>();
  request->isAdditive = true;
  SceneObject* first = runtime.CreateObjectInScene("First Level", boot);
  first->AddComponent<SetFirstLevel>()->loadScene = engine::Ref<LoadScene>(request);
  runtime.EndConstruction();

  // Several frames pass without a drawn list. The request must stay asleep and its scene name
  // empty, which shows that SetFirstLevel waits instead of loading a blank name.
  StepFrames(5);
  EXPECT_FALSE(requestObject->ActiveSelf());
  EXPECT_TRUE(request->loadScene.empty());

  rooms->OnStartServer();
  // Asserted, because the next line reads the first entry and the list must not be empty there.
  ASSERT_TRUE(StepUntil([&] { return !events.empty(); }));
  // Compares only the text before the '@'. An entry without one would be compared whole, since
  // find then gives npos.
  EXPECT_EQ(events.front().substr(0, events.front().find('@')), "scene loaded:RoomA");
  EXPECT_NE(runtime.Scenes().GetSceneByName("RoomA"), nullptr);
}

TEST_F(RoomSceneBehaviours, AFirstLevelDestroyedWhileWaitingLoadsNothing) {
  MakeLoader();
  RoomManager* rooms = MakeRooms();
  SceneObject* requestObject = runtime.CreateObject("First Room Request");
  requestObject->SetActive(false);
  LoadScene* request = requestObject->AddComponent<LoadScene>();
  SceneObject* first = runtime.CreateObjectInScene("First Level", boot);
  first->AddComponent<SetFirstLevel>()->loadScene = engine::Ref<LoadScene>(request);
  StepFrame();
  runtime.Destroy(first);
  // Carries out the destruction before the list is drawn, so the wait is cut off while still
  // pending. The ten frames further down give a stray load time to show itself.
  StepFrame();
  rooms->OnStartServer();
  StepFrames(10);
  EXPECT_FALSE(requestObject->ActiveSelf());
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace tamo
