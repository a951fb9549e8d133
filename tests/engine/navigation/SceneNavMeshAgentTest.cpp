/*
 * Drives agents inside a running scene, by small moves, warps, destinations and edits of the
 * transform from outside, and checks that two positions stay in step: the agent's own next
 * position on the mesh and the transform of its object. Much of the work happens in the runtime's
 * frames, so tests step the runtime between a request and its effect. Other tests cover when the
 * two may part, how an agent leaves and rejoins its crowd, and what happens to refused settings.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SceneTestRuntime.h"
#include "engine/navigation/Crowd.h"

namespace tamo::engine::test {
namespace {

constexpr float kSouthLimit = kWallZ - kWallHalfThickness - 0.5f;  // the agent's centre stays south of this

class SceneNavMeshAgentTest : public SceneNavigationTest {
 protected:
  void SetUp() override { room = RoomWithMesh("WallRoom", WallRoomWithIsland()); }

  NavMeshAgent* Player(Vector3 at = {4, 0, 4}) { return Spawn<NavMeshAgent>("Player", at); }
  // Reads the transform, not the agent's next position. Comparing the two is the point of many
  // checks below, so keep them apart.
  Vector3 Placed(const NavMeshAgent* agent) const { return agent->GetTransform().Position(); }

  SceneId room = 0;
};

TEST_F(SceneNavMeshAgentTest, MovedByDeltasIntoAWallItStaysOnTheMeshAndTheTransformFollows) {
  NavMeshAgent* agent = Player();
  ASSERT_TRUE(agent->IsOnNavMesh());
  EXPECT_EQ(agent->MeshScene(), room);

  // Straight north into the wall, then north-east along it, then west out of the room.
  struct Leg {
    Vector3 velocity;
    int frames;
  };
  for (const Leg& leg : {Leg{{0, 0, 4}, 90}, Leg{{3, 0, 3}, 30}, Leg{{-4, 0, 0}, 120}}) {
    for (int i = 0; i < leg.frames; ++i) {
      // Move takes a displacement, so the velocity is scaled by the frame time first.
      ASSERT_TRUE(agent->Move(leg.velocity * static_cast<float>(kFrame)));
      // The transform follows at once, so the caller can read where the move took it.
      EXPECT_TRUE(Near(Placed(agent), agent->NextPosition(), 1e-4f));
      runtime.Step(kFrame);
      ASSERT_TRUE(agent->IsOnNavMesh());
      EXPECT_LE(Placed(agent).z, kSouthLimit + 0.05f);
      EXPECT_GE(Placed(agent).x, 0.5f - 0.05f);
    }
    // Holds for the second leg alone. It starts near x 4 and is checked after its last frame,
    // before the west leg takes the agent back.
    if (leg.velocity.x > 0) {
      EXPECT_GT(Placed(agent).x, 6);  // slid along the wall instead of sticking to it
    }
  }
  EXPECT_NEAR(Placed(agent).z, kSouthLimit, 0.1f);
  EXPECT_NEAR(Placed(agent).x, 0.5f, 0.15f);  // the erosion rounds up to whole cells
}

TEST_F(SceneNavMeshAgentTest, WithUpdatePositionOffTheTransformStaysWhileTheNextPositionMoves) {
  NavMeshAgent* agent = Player();
  const Vector3 start = Placed(agent);
  agent->SetUpdatePosition(false);
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(agent->Move({0.1f, 0, 0}));
    runtime.Step(kFrame);
  }
  EXPECT_TRUE(Near(Placed(agent), start, 1e-4f));
  // Thirty moves of 0.1 m add up to 3 m, although the transform has not moved.
  EXPECT_TRUE(Near(agent->NextPosition(), start + Vector3{3, 0, 0}));

  // The owner may place itself meanwhile; that is no warp while it does not follow.
  agent->GetTransform().SetPosition({10, 0, 2});
  Frames(2);
  EXPECT_TRUE(Near(agent->NextPosition(), start + Vector3{3, 0, 0}));

  agent->SetUpdatePosition(true);
  // Turning it back on overrides the place the owner chose: the transform jumps to the next
  // position at once, with no frame stepped in between.
  EXPECT_TRUE(Near(Placed(agent), start + Vector3{3, 0, 0}));
}

TEST_F(SceneNavMeshAgentTest, WarpPutsItAtAStartPositionAndRefusesPlacesWithoutMesh) {
  NavMeshAgent* agent = Player();
  ASSERT_TRUE(agent->SetDestination({4, 0, 16}));
  Frames(3);
  // Without a path at this point, the check after the warp that there is none would prove nothing.
  ASSERT_TRUE(agent->HasPath());

  ASSERT_TRUE(agent->Warp({15, 0, 15}));
  EXPECT_TRUE(Near(Placed(agent), {15, 0, 15}));
  EXPECT_TRUE(Near(agent->NextPosition(), {15, 0, 15}));
  EXPECT_FALSE(agent->HasPath());  // a warp is a fresh start
  // Leftover velocity or the old destination would carry the agent away during these frames.
  Frames(10);
  EXPECT_TRUE(Near(Placed(agent), {15, 0, 15}));

  EXPECT_FALSE(agent->Warp({200, 0, 200}));
  EXPECT_TRUE(Near(Placed(agent), {15, 0, 15}));
  EXPECT_TRUE(agent->IsOnNavMesh());
}

TEST_F(SceneNavMeshAgentTest, WalksItsPathAroundTheWallAndArrives) {
  NavMeshAgent* agent = Player();
  agent->SetStoppingDistance(0.1f);
  const Vector3 destination{4, 0, 16};
  ASSERT_TRUE(agent->SetDestination(destination));
  EXPECT_TRUE(agent->PathPending());
  EXPECT_TRUE(Near(agent->Destination(), destination));

  // The destination is accepted at once but the path arrives later, so the test waits for it and
  // bounds the delay.
  ASSERT_LT(FramesUntil([&] { return agent->HasPath(); }, 1), 30);
  const NavPath path = agent->Path();
  EXPECT_EQ(path.status, NavPathStatus::Complete);
  ASSERT_GE(path.corners.size(), 3u);  // round the east end of the wall
  EXPECT_TRUE(Near(path.corners.front(), Placed(agent), 0.1f));
  EXPECT_TRUE(Near(path.corners.back(), destination));
  // Corner 0 is the agent's own place, so corner 1 is the first bend and must lie at the wall's
  // end.
  EXPECT_GT(path.corners[1].x, kWallEndX - 0.1f);
  EXPECT_NEAR(agent->RemainingDistance(), path.Length(), 0.2f);

  float closestToWall = 100;
  const int frames = FramesUntil(
      [&] {
        // The condition runs as the frames go by, which makes it the place to sample the distance.
        // The starting value of 100 exceeds any distance inside the 20 m room, so the first sample
        // replaces it.
        closestToWall = std::min(closestToWall, DistanceToWall(Placed(agent)));
        return agent->ReachedDestination();
      },
      20);
  // The wait can also end at its limit, so arrival is asserted separately.
  ASSERT_TRUE(agent->ReachedDestination()) << "after " << frames << " frames at " << Placed(agent).ToString();
  EXPECT_TRUE(Near(Placed(agent), destination, 0.3f));
  EXPECT_GT(closestToWall, 0.3f);

  agent->ResetPath();
  EXPECT_FALSE(agent->HasPath());
  // Without a path the distance is infinite, not 0, so a test for "close enough" cannot mistake it
  // for arrival.
  EXPECT_TRUE(std::isinf(agent->RemainingDistance()));
  EXPECT_TRUE(agent->Path().corners.empty());
  EXPECT_TRUE(Near(agent->Destination(), agent->NextPosition(), 1e-4f));
}

TEST_F(SceneNavMeshAgentTest, StoppedItHaltsAndKeepsItsPathUntilItGoesOn) {
  NavMeshAgent* agent = Player();
  ASSERT_TRUE(agent->SetDestination({15, 0, 4}));
  Frames(20);
  agent->SetStopped(true);
  // Taken before any further frame, so even a short slide to a halt would show against the 0.01
  // tolerance.
  const Vector3 halted = Placed(agent);
  Frames(20);
  EXPECT_TRUE(agent->IsStopped());
  EXPECT_TRUE(Near(Placed(agent), halted, 0.01f));
  EXPECT_TRUE(agent->HasPath());

  agent->SetStopped(false);
  FramesUntil([&] { return agent->ReachedDestination(); }, 10);
  EXPECT_TRUE(agent->ReachedDestination());
}

TEST_F(SceneNavMeshAgentTest, DisabledItLeavesTheCrowdAndOnEnableJoinsWhereItWasPut) {
  NavMeshAgent* agent = Player();
  // Looked up while the agent is bound to a mesh. The pointer is used again after the agent has
  // left, so the crowd has to outlive its last member.
  Crowd* crowd = Nav().CrowdOf(agent->Binding().mesh);
  ASSERT_NE(crowd, nullptr);
  ASSERT_TRUE(agent->SetDestination({4, 0, 16}));
  EXPECT_EQ(crowd->AgentCount(), 1);

  // A respawn: off, placed at the start, next position set, on again.
  agent->SetEnabled(false);
  EXPECT_EQ(crowd->AgentCount(), 0);
  EXPECT_FALSE(agent->IsOnNavMesh());
  EXPECT_FALSE(agent->Move({1, 0, 0}));
  EXPECT_FALSE(agent->SetDestination({4, 0, 6}));
  // While disabled the agent follows nothing, so the respawn sets both the transform and the next
  // position.
  agent->GetTransform().SetPosition({15, 0, 15});
  agent->SetNextPosition({15, 0, 15});
  Frames(3);
  EXPECT_TRUE(Near(Placed(agent), {15, 0, 15}, 1e-4f));

  agent->SetEnabled(true);
  EXPECT_EQ(crowd->AgentCount(), 1);
  EXPECT_TRUE(agent->IsOnNavMesh());
  EXPECT_TRUE(Near(agent->NextPosition(), {15, 0, 15}));
  EXPECT_FALSE(agent->HasPath());  // the old path went with the disable
}

TEST_F(SceneNavMeshAgentTest, ATransformMovedFromOutsideIsAWarpOrTakesItOffTheMesh) {
  NavMeshAgent* agent = Player();
  agent->GetTransform().SetPosition({15, 0, 3});
  runtime.Step(kFrame);
  EXPECT_TRUE(agent->IsOnNavMesh());
  EXPECT_TRUE(Near(agent->NextPosition(), {15, 0, 3}));

  // No mesh is near this point. The agent gives up its place on the mesh and the transform stays
  // where it was put, instead of being pulled back.
  agent->GetTransform().SetPosition({300, 0, 0});
  runtime.Step(kFrame);
  EXPECT_FALSE(agent->IsOnNavMesh());
  EXPECT_TRUE(Near(Placed(agent), {300, 0, 0}, 1e-4f));

  // Back over the mesh, it steps onto it again.
  agent->GetTransform().SetPosition({5, 0, 5});
  runtime.Step(kFrame);
  EXPECT_TRUE(agent->IsOnNavMesh());
  EXPECT_TRUE(Near(Placed(agent), {5, 0, 5}));
}

TEST_F(SceneNavMeshAgentTest, UpdateRotationTurnsTheTransformAlongItsWalkOnlyWhileOn) {
  NavMeshAgent* turning = Player({2, 0, 2});
  NavMeshAgent* fixed = Player({2, 0, 6});
  fixed->SetUpdateRotation(false);
  turning->SetAngularSpeed(720);
  fixed->SetAngularSpeed(720);
  ASSERT_TRUE(turning->SetDestination({14, 0, 2}));
  ASSERT_TRUE(fixed->SetDestination({14, 0, 6}));
  Frames(30);
  EXPECT_GT(turning->GetTransform().Forward().x, 0.9f);
  EXPECT_TRUE(Near(fixed->GetTransform().Forward(), Vector3::Forward(), 1e-4f));
  // It has walked more than 2 m east, so its unchanged heading does not come from standing still.
  EXPECT_GT(Placed(fixed).x, 4);
}

TEST_F(SceneNavMeshAgentTest, SettingsTheCrowdRefusesAreUndoneAndAnAgentThatCannotJoinSaysSo) {
  NavMeshAgent* agent = Player();
  agent->SetSpeed(-1);
  agent->SetRadius(5);  // above the crowds' largest agent
  // This change only passes if the two before it were undone: a radius still at 5 would have it
  // refused as well, and the log would count three refusals.
  agent->SetSpeed(6);
  EXPECT_FLOAT_EQ(agent->Speed(), 6);
  EXPECT_FLOAT_EQ(agent->Radius(), 0.5f);
  EXPECT_EQ(log.Count("navigation agent on 'Player' refused invalid settings"), 2u);
  EXPECT_TRUE(agent->IsOnNavMesh());

  // Off a mesh nothing checks the value, so the mesh that will not take it is reported, once.
  runtime.BeginConstruction();
  SceneObject* giant = runtime.CreateObject("Giant");
  giant->GetTransform().SetPosition({15, 0, 4});
  NavMeshAgent* big = giant->AddComponent<NavMeshAgent>();
  // Set before construction ends, while the agent has not joined a mesh, so the value is kept and
  // the refusal comes at joining.
  big->SetRadius(5);
  runtime.EndConstruction();
  // Several frames pass with the agent still unable to join, yet the log must hold one message,
  // not one per frame.
  Frames(5);
  EXPECT_FALSE(big->IsOnNavMesh());
  EXPECT_EQ(log.Count("navigation agent on 'Giant' cannot join the mesh under it"), 1u);
}

}  // namespace
}  // namespace tamo::engine::test
