/*
 * Room scenes are loaded from fixture files, and the meshes they carry are checked together with
 * the agents that join, change and lose them. An agent is tied to a mesh by where it stands rather
 * than by the scene that owns it, so a warp, a moved transform, an unload or a reload changes its
 * mesh and crowd. LoadRoom and UnloadRoom step the runtime until the scene operation is done, so
 * the checks after them see the finished state. Parameterised cases cover blobs that fail to load.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SceneTestRuntime.h"
#include "engine/navigation/Crowd.h"

namespace tamo::engine::test {
namespace {

// The fixture rooms: RoomA spans x 0..12, z 0..12 with a wall along z = 6 from the west
// side to x = 9; RoomB spans x 100..112 with a turned pillar in its middle.
class SceneRoomsTest : public SceneNavigationTest {};

TEST_F(SceneRoomsTest, ASceneFileCarriesTheMeshAndItsAgentsWithTheirAuthoredSettings) {
  const SceneId roomA = LoadRoom("NavRoomA");
  ASSERT_NE(roomA, 0);
  EXPECT_EQ(log.Count(LogType::Error), 0u);
  EXPECT_TRUE(Nav().HasMesh(roomA));
  auto* floor = runtime.FindObjectByName("RoomA Floor")->GetComponent<NavMeshData>();
  ASSERT_NE(floor, nullptr);
  EXPECT_TRUE(floor->Loaded());
  EXPECT_EQ(floor->blob.address, "navmesh/RoomA");

  // The player is listed before the floor, so it woke before the mesh: it joins when the mesh loads.
  auto* player = runtime.FindObjectByName("Player")->GetComponent<NavMeshAgent>();
  ASSERT_NE(player, nullptr);
  EXPECT_FLOAT_EQ(player->Speed(), 4);
  EXPECT_FLOAT_EQ(player->AngularSpeed(), 240);
  EXPECT_FLOAT_EQ(player->Acceleration(), 30);
  EXPECT_FLOAT_EQ(player->StoppingDistance(), 0.1f);
  EXPECT_FLOAT_EQ(player->Radius(), 0.4f);
  EXPECT_FLOAT_EQ(player->Height(), 1.8f);
  EXPECT_TRUE(player->UpdatePosition());
  EXPECT_FALSE(player->UpdateRotation());
  EXPECT_TRUE(player->IsOnNavMesh());
  EXPECT_EQ(player->MeshScene(), roomA);
  EXPECT_TRUE(Near(player->GetTransform().Position(), {2, 0, 2}, 0.05f));

  auto* grunt = runtime.FindObjectByName("Grunt")->GetComponent<PathAgent>();
  ASSERT_NE(grunt, nullptr);
  EXPECT_FLOAT_EQ(grunt->MaxSpeed(), 3);
  EXPECT_FLOAT_EQ(grunt->RotationSpeed(), 200);
  EXPECT_FLOAT_EQ(grunt->Acceleration(), 25);
  EXPECT_FLOAT_EQ(grunt->EndReachedDistance(), 0.3f);
  EXPECT_FLOAT_EQ(grunt->Radius(), 0.45f);
  EXPECT_TRUE(grunt->CanMove());
  EXPECT_TRUE(grunt->EnableRotation());
  ASSERT_TRUE(grunt->IsOnNavMesh());

  // The grunt, north of the wall, goes round its east end to the player's side.
  grunt->SetDestination({6, 0, 3});
  // Latches once the grunt is seen level with the wall and east of its end. At 3 m/s it covers 0.1
  // m a frame, so the 1 m band from z = 5.5 to 6.5 cannot be stepped over between two samples.
  bool passedTheGap = false;
  FramesUntil(
      [&] {
        const Vector3 at = grunt->GetTransform().Position();
        passedTheGap = passedTheGap || (at.z > 5.5f && at.z < 6.5f && at.x > 9);
        return grunt->ReachedDestination();
      },
      20);
  EXPECT_TRUE(grunt->ReachedDestination());
  EXPECT_TRUE(passedTheGap);
}

TEST_F(SceneRoomsTest, AdditiveRoomsEachHaveAMeshAndAWarpMovesAnAgentIntoTheOtherCrowd) {
  const SceneId roomA = LoadRoom("NavRoomA");
  const SceneId roomB = LoadRoom("NavRoomB");
  ASSERT_TRUE(Nav().HasMesh(roomA));
  ASSERT_TRUE(Nav().HasMesh(roomB));
  EXPECT_EQ(Nav().MeshCount(), 2);
  EXPECT_NE(Nav().MeshOf(roomA), Nav().MeshOf(roomB));
  // The wall at z = 6 lies between these two points, so a complete path has to go round its end at
  // x = 9.
  EXPECT_EQ(Nav().FindPath({2, 0, 2}, {2, 0, 10}).status, NavPathStatus::Complete);
  EXPECT_EQ(Nav().FindPath({102, 0, 2}, {110, 0, 10}).status, NavPathStatus::Complete);
  EXPECT_FALSE(Nav().FindPath({2, 0, 2}, {104, 0, 2}).Valid());  // no path joins two rooms

  // The player lives outside the rooms, as a kept object does.
  NavMeshAgent* player = Spawn<NavMeshAgent>("Traveller", {3, 0, 3});
  ASSERT_TRUE(player->IsOnNavMesh());
  EXPECT_EQ(player->MeshScene(), roomA);
  // Fetched while the player is still bound to RoomA's mesh; after the warp its binding leads to
  // the other crowd.
  Crowd* crowdA = Nav().CrowdOf(player->Binding().mesh);
  const int inA = crowdA->AgentCount();

  ASSERT_TRUE(player->Warp({104, 0, 2}));
  EXPECT_EQ(player->MeshScene(), roomB);
  EXPECT_TRUE(player->IsOnNavMesh());
  EXPECT_EQ(crowdA->AgentCount(), inA - 1);
  EXPECT_TRUE(Near(player->GetTransform().Position(), {104, 0, 2}));

  // It walks on its new mesh, round the pillar.
  ASSERT_TRUE(player->SetDestination({108, 0, 10}));
  FramesUntil([&] { return player->ReachedDestination(); }, 15);
  EXPECT_TRUE(player->ReachedDestination());
  // And a destination in the other room is no destination for it.
  EXPECT_FALSE(player->SetDestination({4, 0, 4}));
  EXPECT_TRUE(player->ReachedDestination());  // and the refused one left its arrival alone

  // Teleported by its transform (the next room's start), it re-homes as well.
  player->GetTransform().SetPosition({10, 0, 10});
  // Unlike Warp, which is checked above without a step, a position set on the transform is given
  // one step to be noticed.
  runtime.Step(kFrame);
  EXPECT_EQ(player->MeshScene(), roomA);
}

TEST_F(SceneRoomsTest, UnloadingARoomDropsItsMeshAndLeavesItsAgentsSafelyOffTheMesh) {
  const SceneId roomA = LoadRoom("NavRoomA");
  const SceneId roomB = LoadRoom("NavRoomB");
  NavMeshAgent* player = Spawn<NavMeshAgent>("Traveller", {3, 0, 3});
  PathAgent* follower = Spawn<PathAgent>("Follower", {10, 0, 2});
  ASSERT_TRUE(player->IsOnNavMesh());
  follower->SetDestination({10, 0, 10});
  ASSERT_TRUE(player->SetDestination({10, 0, 10}));
  // At 30 frames a second this is a third of a second, so both agents are still on their way when
  // the mesh goes.
  Frames(10);
  ASSERT_TRUE(player->HasPath());

  UnloadRoom("NavRoomA");
  EXPECT_FALSE(Nav().HasMesh(roomA));
  EXPECT_TRUE(Nav().HasMesh(roomB));
  EXPECT_EQ(Nav().MeshCount(), 1);
  EXPECT_EQ(runtime.FindObjectByName("Grunt"), nullptr);  // the room's own agents went with it

  // Kept to show that the player stays put without a mesh: ten frames and the refused Move below
  // leave it within 0.1 mm.
  const Vector3 left = player->GetTransform().Position();
  Frames(10);
  for (CrowdAgentBehaviour* agent : std::vector<CrowdAgentBehaviour*>{player, follower}) {
    EXPECT_FALSE(agent->IsOnNavMesh());
    EXPECT_EQ(agent->MeshScene(), 0);
    EXPECT_EQ(agent->Velocity(), Vector3::Zero());
  }
  EXPECT_FALSE(player->Move({1, 0, 0}));
  EXPECT_FALSE(player->HasPath());
  EXPECT_FALSE(player->PathPending());
  EXPECT_FALSE(player->SetDestination({4, 0, 4}));
  EXPECT_TRUE(std::isinf(player->RemainingDistance()));
  EXPECT_TRUE(Near(player->GetTransform().Position(), left, 1e-4f));
  EXPECT_FALSE(follower->ReachedDestination());
  // There is no result to check here: the calls have to go through with no mesh bound, and
  // disabling and enabling must not bind the player to the remaining room.
  player->ResetPath();
  player->SetStopped(true);
  player->SetEnabled(false);
  player->SetEnabled(true);
  EXPECT_FALSE(player->IsOnNavMesh());

  // Sent on to the remaining room, it walks again; loaded back, so does the follower.
  ASSERT_TRUE(player->Warp({104, 0, 2}));
  EXPECT_EQ(player->MeshScene(), roomB);
  const SceneId again = LoadRoom("NavRoomA");
  EXPECT_TRUE(follower->IsOnNavMesh());
  EXPECT_EQ(follower->MeshScene(), again);
  // Its destination was set before the unload and not again, so arriving shows that it was kept
  // while the mesh was away.
  FramesUntil([&] { return follower->ReachedDestination(); }, 10);
  EXPECT_TRUE(follower->ReachedDestination());
}

TEST_F(SceneRoomsTest, EachDeviceHasItsOwnNavigation) {
  const SceneId roomA = LoadRoom("NavRoomA");
  ASSERT_TRUE(Nav().HasMesh(roomA));
  // A second runtime on the same fixtures. It needs its own component registration, as the
  // fixture's constructor does for the first.
  Runtime other(Config());
  RegisterNavigationComponents(other.Content().Types());
  NavigationScene& otherNav = NavigationScene::Of(other);
  EXPECT_NE(&otherNav, &Nav());
  EXPECT_EQ(otherNav.MeshCount(), 0);
  EXPECT_FALSE(otherNav.Locate({2, 0, 2}).has_value());
  other.Scenes().CreateScene("Main");
  SceneObject* stranger = other.CreateObject("Stranger");
  // The same spot lies on RoomA's floor in the first runtime, so a shared mesh would bind this
  // agent and make the count below 3.
  stranger->GetTransform().SetPosition({2, 0, 2});
  NavMeshAgent* agent = stranger->AddComponent<NavMeshAgent>();
  other.StepFrames(3, kFrame);
  EXPECT_FALSE(agent->IsOnNavMesh());
  EXPECT_EQ(Nav()
                .CrowdOf(runtime.FindObjectByName("Player")->GetComponent<NavMeshAgent>()->Binding())
                ->AgentCount(),
            2);  // the room's player and grunt only
}

// One fixture scene with a floor whose blob cannot be loaded, and a piece of the reason that both
// the log and the component's error must contain.
struct BadBlobCase {
  const char* scene;
  const char* why;
};
// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of BadBlobCase;
// failures then show the scene name instead of raw bytes.
void PrintTo(const BadBlobCase& bad, std::ostream* out) { *out << bad.scene; }

class SceneBadBlobTest : public SceneNavigationTest, public ::testing::WithParamInterface<BadBlobCase> {};

TEST_P(SceneBadBlobTest, IsLoggedWithTheObjectAndSceneAndLeavesNoMesh) {
  const BadBlobCase& bad = GetParam();
  const SceneId scene = LoadRoom(bad.scene);
  // The scene itself still loads; just its mesh is absent.
  ASSERT_NE(scene, 0);
  EXPECT_FALSE(Nav().HasMesh(scene));
  EXPECT_EQ(Nav().MeshCount(), 0);
  const std::string expected = std::string("NavMeshData on 'Broken Floor' in scene '") + bad.scene + "'";
  EXPECT_EQ(log.Count(expected), 1u);
  EXPECT_EQ(log.Count(bad.why), 1u) << "no line says why: " << bad.why;
  auto* data = runtime.FindObjectByName("Broken Floor")->GetComponent<NavMeshData>();
  EXPECT_FALSE(data->Loaded());
  EXPECT_NE(data->Error().find(bad.why), std::string::npos) << data->Error();

  // The device goes on: an agent there is simply off the mesh.
  NavMeshAgent* agent = Spawn<NavMeshAgent>("Walker", {2, 0, 2});
  Frames(3);
  EXPECT_FALSE(agent->IsOnNavMesh());
}

INSTANTIATE_TEST_SUITE_P(Blobs, SceneBadBlobTest,
                         ::testing::Values(BadBlobCase{"NavBadCorrupt", "checksum"},
                                           BadBlobCase{"NavBadNotBase64", "base64"},
                                           BadBlobCase{"NavBadNoBlob", "missing required key 'blob'"}),
                         [](const ::testing::TestParamInfo<BadBlobCase>& c) {
                           // The scene name becomes the test's suffix, which GoogleTest wants
                           // unique and made of letters, digits and underscores.
                           return std::string(c.param.scene);
                         });

TEST_F(SceneRoomsTest, ABadBlobForARoomThatHadAMeshLeavesItWithout) {
  const SceneId roomA = LoadRoom("NavRoomA");
  ASSERT_TRUE(Nav().HasMesh(roomA));
  NavMeshAgent* player = runtime.FindObjectByName("Player")->GetComponent<NavMeshAgent>();
  ASSERT_TRUE(player->IsOnNavMesh());

  // Parentheses make forty bytes of 0x41; braces would make a vector of two elements.
  std::vector<std::uint8_t> truncated(40, 0x41);
  // A second NavMeshData in the same scene: its failed load takes away the mesh that the room's
  // own floor had loaded.
  NavMeshData* extra = runtime.CreateObjectInScene("Extra Floor", roomA)->AddComponent<NavMeshData>();
  EXPECT_FALSE(extra->LoadBlob(truncated));
  EXPECT_FALSE(Nav().HasMesh(roomA));
  EXPECT_EQ(log.Count("NavMeshData on 'Extra Floor' in scene 'NavRoomA'"), 1u);
  Frames(2);
  EXPECT_FALSE(player->IsOnNavMesh());
}

}  // namespace
}  // namespace tamo::engine::test
