// The camera keeps to the local player inside the current room, and moves with the rooms.
#include <gtest/gtest.h>

#include "engine/core/LogSink.h"
#include "engine/core/Runtime.h"
#include "engine/scene/Transform.h"
#include "game/core/GameEvent.h"
#include "game/core/SceneRootMove.h"
#include "game/match/MatchManager.h"
#include "game/match/RoomListBuilder.h"
#include "game/match/RoomManager.h"
#include "tests/game/player/CameraTestSupport.h"
#include "tests/game/player/PlayerTestSupport.h"

namespace tamo {
namespace {

using cameratest::CodeRig;
using engine::Vector3;

// One device with a code-built camera rig. Its tests place a bare object as the player, step
// frames and read where the rig's root ends up.
class CameraAreaTest : public ::testing::Test {
 protected:
  CameraAreaTest() : scope(runtime), log(runtime.Log()) {}
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) runtime.Step(1.0 / 60);
  }
  // This is the position of the rig's root, not of the lens, so offset, tilt and zoom play no part
  // in the expected numbers.
  Vector3 Camera() const { return rig.root->GetTransform().Position(); }
  // Returns with the list already drawn. Rooms count from 1 here: index 1 is RoomA and index 2 is
  // RoomB.
  RoomManager* MakeRooms() {
    engine::SceneObject* object = runtime.CreateObject("Rooms");
    object->SetActive(false);
    object->AddComponent<MatchManager>();  // the room manager publishes itself beside the match
    RoomManager* rooms = object->AddComponent<RoomManager>();
    rooms->SetRoomList(RoomListBuilder::FromSlots({{"RoomA"}, {"RoomB"}}));
    object->SetActive(true);
    rooms->OnStartServer();
    return rooms;
  }
  // Gives a room its place along x. The room is matched by sceneName, not by the object's name.
  void Marker(const std::string& room, float x) {
    engine::SceneObject* object = runtime.CreateObject(room + "Root");
    object->GetTransform().SetPosition({x, 0, 0});
    object->AddComponent<SceneRootMove>()->sceneName = room;
  }

  // Members are built in this order and destroyed in reverse, so the runtime and its scope exist
  // before the rig creates its objects, and the runtime goes last.
  engine::Runtime runtime;
  engine::Runtime::Scope scope;
  engine::LogCapture log;
  CodeRig rig{runtime};
};

TEST_F(CameraAreaTest, WalkingSidewaysLeavesTheCameraOnTheRoomWalkingAheadTakesItAlong) {
  engine::SceneObject* player = runtime.CreateObject("Player");
  CameraController::Follow(runtime, &player->GetTransform());
  Step();
  player->GetTransform().SetPosition({3, 0, 0});
  Step();
  EXPECT_EQ(Camera().x, 0);
  // The camera takes y and z from the player but keeps the room's x, so the player at (3, 1, 7)
  // puts it at (0, 1, 7).
  player->GetTransform().SetPosition({3, 1, 7});
  Step();
  EXPECT_EQ(Camera().x, 0);
  EXPECT_FLOAT_EQ(Camera().y, 1);
  EXPECT_FLOAT_EQ(Camera().z, 7);
  // A player object that goes away leaves the camera where it was, still waiting to follow.
  runtime.Destroy(player);
  Step(2);
  EXPECT_FLOAT_EQ(Camera().z, 7);
  // A plain Follower drops to NONE when its target vanishes; the area follower keeps its style.
  EXPECT_EQ(rig.follower->currentMovementStyle, Follower::movementStyle::TRANSFORM);
}

TEST_F(CameraAreaTest, TheCameraMovesToTheNextRoomsMarkerAndKeepsItsPlaceWithoutOne) {
  RoomManager* rooms = MakeRooms();
  Marker("RoomB", 40);
  engine::SceneObject* player = runtime.CreateObject("Player");
  // The player's x of 44 differs from the marker's 40 on purpose: a camera at 40 can only have
  // taken x from the marker, while z = 2 still comes from the player.
  player->GetTransform().SetPosition({44, 0, 2});
  CameraController::Follow(runtime, &player->GetTransform());
  Step();  // the follower starts listening
  rooms->currentRoomIndex = 2;
  GameEvent::TriggerEvent(runtime, "move_camera_to_new_scene");
  // The event arrives on a later frame, so one step would be too few.
  Step(3);
  EXPECT_FLOAT_EQ(Camera().x, 40);
  EXPECT_FLOAT_EQ(Camera().z, 2);

  rooms->currentRoomIndex = 1;  // RoomA has no marker
  GameEvent::TriggerEvent(runtime, "move_camera_to_new_scene");
  Step(3);
  EXPECT_FLOAT_EQ(Camera().x, 40);
  // Exactly one line after three frames: the marker is looked up once for the event, not again on
  // each frame.
  EXPECT_EQ(log.Count("Camera couldn't find scenerootmove for RoomA"), 1u);
}

TEST_F(CameraAreaTest, AnAreaFollowerThatMayNotUpdateStaysPut) {
  engine::SceneObject* player = runtime.CreateObject("Player");
  CameraController::Follow(runtime, &player->GetTransform());
  rig.follower->_allowUpdate = false;
  player->GetTransform().SetPosition({0, 0, 5});
  Step();
  EXPECT_EQ(Camera().z, 0);
  rig.follower->_allowUpdate = true;
  // The target was kept while updates were off, so one step brings the camera to the player's
  // present place.
  Step();
  EXPECT_FLOAT_EQ(Camera().z, 5);
}

// The camera rig on a host made before its player, and on a client made after its player.
TEST(CameraPlayerTest, EachDeviceFollowsItsOwnPlayerWhicheverCameFirst) {
  playertest::PlayerSession session(1);
  // Held by pointer because the rigs are made at different moments, the host's before the client
  // joins and the client's afterwards.
  std::unique_ptr<CodeRig> hostRig, clientRig;
  {
    engine::Runtime::Scope scope(session.host->runtime);
    hostRig = std::make_unique<CodeRig>(session.host->runtime);
    session.host->runtime.DontDestroyOnLoad(hostRig->root);  // hosting loads the online scene
  }
  // Ends the test if joining fails, since the lines below index the client and use its player.
  ASSERT_NO_FATAL_FAILURE(session.Join());
  {
    engine::Runtime::Scope scope(session.clients[0]->runtime);
    clientRig = std::make_unique<CodeRig>(session.clients[0]->runtime);
  }
  session.Step(2);
  PlayerController* own = session.OwnCopy(0);
  EXPECT_EQ(hostRig->follower->targetTransform.Get(), &session.host->LocalPlayer()->Owner());
  EXPECT_EQ(clientRig->follower->targetTransform.Get(), &own->Owner());

  // Moves the client's own copy only along z and keeps its x, since the area follower ignores
  // sideways movement anyway.
  own->GetTransform().SetPosition({own->GetTransform().Position().x, 0, 3});
  session.Step(1);
  EXPECT_FLOAT_EQ(clientRig->root->GetTransform().Position().z, 3);
}

}  // namespace
}  // namespace tamo
