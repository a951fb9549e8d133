/*
 * Path agents walk through rooms built in code, and the checks look at where they end up, what
 * they report on the way and how close they came to the wall. An agent is spawned before or after
 * the room's mesh is loaded, gets a destination, and the runtime is then stepped frame by frame
 * until it reports arrival or the game time runs out. A new destination is pending until a step
 * has run, so the order of setting, stepping and checking matters.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SceneTestRuntime.h"

namespace tamo::engine::test {
namespace {

class ScenePathAgentTest : public SceneNavigationTest {
 protected:
  PathAgent* Enemy(Vector3 at = {4, 0, 4}) { return Spawn<PathAgent>("Grunt", at); }
  Vector3 Placed(const PathAgent* agent) const { return agent->GetTransform().Position(); }
};

TEST_F(ScenePathAgentTest, WalksAroundTheWallToItsDestinationAndReportsItReached) {
  RoomWithMesh("WallRoom", WallRoom());
  PathAgent* agent = Enemy();
  agent->SetMaxSpeed(4);
  agent->SetRotationSpeed(360);
  EXPECT_FALSE(agent->ReachedDestination());  // no destination yet
  EXPECT_FALSE(agent->Destination().has_value());

  const Vector3 destination{4, 0, 16};
  agent->SetDestination(destination);
  EXPECT_TRUE(agent->PathPending());
  EXPECT_FALSE(agent->ReachedDestination());
  runtime.Step(kFrame);
  EXPECT_GT(agent->SteeringTarget().x, kWallEndX - 0.1f);  // heading for the wall's end first
  // The wall ends at x = 16 and the agent starts at x = 4, so the way round is at least 12 m east
  // and 12 m back, 24 m, where the straight line is 12 m.
  EXPECT_GT(agent->RemainingDistance(), 2 * (kWallEndX - 4));

  // Starts above what the 20 m room allows, so the first sample replaces it; the callback below
  // samples before each step.
  float closestToWall = 100;
  float fastest = 0;
  FramesUntil(
      [&] {
        closestToWall = std::min(closestToWall, DistanceToWall(Placed(agent)));
        fastest = std::max(fastest, agent->Velocity().Magnitude());
        return agent->ReachedDestination();
      },
      20);
  ASSERT_TRUE(agent->ReachedDestination()) << Placed(agent).ToString();
  EXPECT_TRUE(agent->ReachedEndOfPath());
  EXPECT_TRUE(Near(Placed(agent), destination, agent->EndReachedDistance() + 0.1f));
  EXPECT_TRUE(Near(agent->NextPosition(), Placed(agent), 1e-4f));
  EXPECT_LE(agent->RemainingDistance(), agent->EndReachedDistance() + 0.05f);
  EXPECT_GT(closestToWall, 0.3f);
  EXPECT_LE(fastest, 4.05f);
  EXPECT_GT(fastest, 3.5f);
  // It faced where it walked: west, the last leg.
  EXPECT_LT(agent->GetTransform().Forward().x, -0.7f);
}

TEST_F(ScenePathAgentTest, CanMoveOffHoldsItWhereItIsAndOnResumesThePath) {
  RoomWithMesh("WallRoom", WallRoom());
  PathAgent* agent = Enemy();
  agent->SetDestination({4, 0, 16});
  Frames(15);
  agent->SetCanMove(false);
  // Taken before the next step, so the 0.01 m tolerance also rules out coasting on the speed it
  // had.
  const Vector3 held = Placed(agent);
  Frames(30);
  EXPECT_TRUE(Near(Placed(agent), held, 0.01f));
  EXPECT_NEAR(agent->Velocity().Magnitude(), 0, 1e-3f);
  EXPECT_FALSE(agent->ReachedDestination());

  // A new destination while held is searched but not walked.
  agent->SetDestination({15, 0, 15});
  Frames(30);
  EXPECT_TRUE(Near(Placed(agent), held, 0.01f));

  agent->SetCanMove(true);
  FramesUntil([&] { return agent->ReachedDestination(); }, 15);
  EXPECT_TRUE(agent->ReachedDestination());
  EXPECT_TRUE(Near(Placed(agent), {15, 0, 15}, 0.35f));
}

TEST_F(ScenePathAgentTest, AnUnreachableDestinationEndsThePathShortOfIt) {
  RoomWithMesh("WallRoom", WallRoomWithIsland());
  PathAgent* agent = Enemy();
  agent->SetDestination({32, 0, 2});  // on the island
  // Waits for the end of the path, since ReachedDestination stays false here and would use up the
  // whole 15 seconds.
  FramesUntil([&] { return agent->ReachedEndOfPath(); }, 15);
  EXPECT_TRUE(agent->ReachedEndOfPath());
  EXPECT_FALSE(agent->ReachedDestination());
  EXPECT_GT(Placed(agent).x, 18);  // as close as the room lets it
}

TEST_F(ScenePathAgentTest, ADestinationGivenBeforeItsRoomLoadedIsWalkedOnceTheMeshIsThere) {
  PathAgent* agent = Enemy({15, 0, 4});
  agent->SetDestination({15, 0, 15});
  Frames(5);
  EXPECT_FALSE(agent->IsOnNavMesh());
  EXPECT_FALSE(agent->ReachedDestination());
  EXPECT_TRUE(Near(Placed(agent), {15, 0, 4}, 1e-4f));

  RoomWithMesh("WallRoom", WallRoom());
  // No step runs between the load and this check: loading the mesh joins the waiting agent by
  // itself.
  EXPECT_TRUE(agent->IsOnNavMesh());
  FramesUntil([&] { return agent->ReachedDestination(); }, 10);
  EXPECT_TRUE(agent->ReachedDestination());
}

TEST_F(ScenePathAgentTest, TeleportMovesItAndClearsOrKeepsThePath) {
  RoomWithMesh("WallRoom", WallRoom());
  PathAgent* agent = Enemy();
  agent->SetDestination({4, 0, 16});
  Frames(5);

  // Passing false keeps the destination; from here it is about 6.1 m away with no wall between,
  // which fits the 5 seconds.
  ASSERT_TRUE(agent->Teleport({10, 0, 15}, false));
  EXPECT_TRUE(Near(Placed(agent), {10, 0, 15}));
  FramesUntil([&] { return agent->ReachedDestination(); }, 5);
  EXPECT_TRUE(agent->ReachedDestination());  // the short way from there

  ASSERT_TRUE(agent->Teleport({4, 0, 4}));
  EXPECT_FALSE(agent->Destination().has_value());
  Frames(20);
  EXPECT_TRUE(Near(Placed(agent), {4, 0, 4}));
  EXPECT_FALSE(agent->Teleport({-50, 0, 4}));
}

}  // namespace
}  // namespace tamo::engine::test
