/*
 * Walks agents over a navigation mesh of a room with a wall and a separate island, and checks
 * paths, walls, warps, stops, stale ids and refused input. The fixture builds a new mesh and crowd
 * for each test. A typical test adds an agent, sets a destination and then calls Update in steps
 * of a thirtieth of a second. SetDestination only files a request and the path appears during
 * Update, so path queries need at least one step first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestRooms.h"
#include "engine/navigation/Crowd.h"

namespace tamo::engine::test {
namespace {

constexpr float kDt = 1.0f / 30;
// The wall's southern face less a margin of 0.5, about where an agent's centre comes to rest when
// pushed north against it.
constexpr float kSouthLimit = kWallZ - kWallHalfThickness - 0.5f;

class CrowdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests can use both
    // pointers without checking them.
    mesh = LoadOrFail(BuildOrFail(WallRoomWithIsland()));
    ASSERT_NE(mesh, nullptr);
    std::string error;
    crowd = Crowd::Create(*mesh, def, error);
    ASSERT_NE(crowd, nullptr) << error;
  }

  // Steps until the agent reaches its destination, at most `seconds` of simulated time.
  int StepUntilReached(AgentId id, float seconds) {
    // Running out of time is not reported as a failure here, so callers check ReachedDestination
    // themselves afterwards.
    int steps = 0;
    for (; steps < static_cast<int>(seconds / kDt) && !crowd->ReachedDestination(id); ++steps)
      crowd->Update(kDt);
    return steps;
  }

  CrowdDef def;
  // Declared before the crowd that is created from it, so that the crowd is destroyed first.
  std::unique_ptr<NavMesh> mesh;
  std::unique_ptr<Crowd> crowd;
};

TEST_F(CrowdTest, AgentWalksAroundTheWallToItsDestination) {
  const AgentId id = crowd->AddAgent({}, {4, 0, 4});
  ASSERT_FALSE(id.IsNull());
  const Vector3 destination{4, 0, 16};
  ASSERT_TRUE(crowd->SetDestination(id, destination));
  EXPECT_TRUE(crowd->PathPending(id));
  // A pending path must not count as arrival, or a loop that waits for the destination would end
  // before the walk begins.
  EXPECT_FALSE(crowd->ReachedDestination(id));

  crowd->Update(kDt);
  EXPECT_FALSE(crowd->PathPending(id));
  ASSERT_TRUE(crowd->HasPath(id));
  const std::vector<Vector3> corners = crowd->PathCorners(id);
  // The two ends lie on opposite sides of the wall, so a valid path needs at least one bend
  // between them.
  ASSERT_GE(corners.size(), 3u);
  for (std::size_t i = 1; i < corners.size(); ++i)
    EXPECT_FALSE(CrossesWall(corners[i - 1], corners[i], 0.4f))
        << corners[i - 1].ToString() << " -> " << corners[i].ToString();
  // The straight line is only 12 long, so a value above 20 shows that the distance is measured
  // along the path.
  const float planned = crowd->RemainingDistance(id);
  EXPECT_GT(planned, 20);

  bool wentThroughGap = false;
  int steps = 0;
  for (; steps < 60 / kDt && !crowd->ReachedDestination(id); ++steps) {
    const Vector3 before = crowd->Position(id);
    crowd->Update(kDt);
    const Vector3 after = crowd->Position(id);
    ASSERT_FALSE(CrossesWall(before, after, 0.3f)) << before.ToString() << " -> " << after.ToString();
    ASSERT_TRUE(mesh->IsOnMesh(after)) << after.ToString();
    // Only positions close to the wall's centre line count. One of those beyond the wall's end
    // proves that the agent went round it.
    if (std::abs(after.z - kWallZ) < 0.5f) wentThroughGap = wentThroughGap || after.x > kWallEndX;
  }
  EXPECT_TRUE(crowd->ReachedDestination(id)) << crowd->Position(id).ToString();
  EXPECT_TRUE(wentThroughGap);
  EXPECT_LE(Vector3::Distance(crowd->Position(id), *crowd->Destination(id)),
            crowd->Params(id).stoppingDistance);
  EXPECT_LE(crowd->RemainingDistance(id), crowd->Params(id).stoppingDistance);
  // At 3.5 m/s the ~25 m walk takes some 7 s; an agent stuck for a while would take far longer.
  EXPECT_LT(steps * kDt, planned / crowd->MaxSpeed(id) + 3);
}

TEST_F(CrowdTest, MoveIntoAndThroughAWallStopsAtTheWall) {
  const AgentId id = crowd->AddAgent({}, {4, 0, 8});
  ASSERT_FALSE(id.IsNull());
  for (int i = 0; i < 60; ++i) {
    // Without the wall, 60 of these moves would take the agent from z = 8 to z = 14. With it, only
    // the sideways part adds up, to 60 * 0.02 = 1.2.
    EXPECT_TRUE(crowd->Move(id, {0.02f, 0, 0.1f}));
    crowd->Update(kDt);
    ASSERT_TRUE(mesh->IsOnMesh(crowd->Position(id))) << crowd->Position(id).ToString();
    ASSERT_LE(crowd->Position(id).z, kSouthLimit + 0.1f);
  }
  EXPECT_NEAR(crowd->Position(id).z, kSouthLimit, 0.15f);
  EXPECT_NEAR(crowd->Position(id).x, 4 + 60 * 0.02f, 0.15f);  // the sideways part still moves

  // The far side is walkable too, so checking just the end point of the move would let the agent
  // jump through the wall.
  EXPECT_TRUE(crowd->Move(id, {0, 0, 3}));  // one step that would end beyond the wall
  EXPECT_LE(crowd->Position(id).z, kSouthLimit + 0.1f);
  EXPECT_TRUE(mesh->IsOnMesh(crowd->Position(id)));
}

TEST_F(CrowdTest, RemovedAgentReadsAsMissingEvenWhenItsSlotIsReused) {
  const AgentId first = crowd->AddAgent({}, {4, 0, 4});
  ASSERT_TRUE(crowd->Contains(first));
  EXPECT_TRUE(crowd->RemoveAgent(first));
  EXPECT_FALSE(crowd->Contains(first));
  EXPECT_FALSE(crowd->RemoveAgent(first));
  EXPECT_FALSE(crowd->SetDestination(first, {6, 0, 6}));
  EXPECT_FALSE(crowd->Warp(first, {6, 0, 6}));
  // Reading through a dead id gives a default value instead of failing, so callers that need to
  // tell the difference must ask Contains.
  EXPECT_EQ(crowd->Position(first), Vector3::Zero());
  EXPECT_EQ(crowd->AgentCount(), 0);

  const AgentId second = crowd->AddAgent({}, {6, 0, 6});
  EXPECT_EQ(second.index, first.index);
  // The index is the same, so the rest of the id has to differ for the old one to stay dead.
  EXPECT_NE(second, first);
  EXPECT_FALSE(crowd->Contains(first));
  EXPECT_TRUE(crowd->Contains(second));
  EXPECT_FALSE(crowd->Contains(AgentId{}));
  // An index that no agent has used is turned down as well.
  EXPECT_FALSE(crowd->Contains(AgentId{99, 1}));
}

TEST_F(CrowdTest, DestinationNearTheMeshIsSnappedAndOneFarFromItIsRefused) {
  const AgentId id = crowd->AddAgent({}, {4, 0, 4});
  ASSERT_TRUE(crowd->SetDestination(id, {6, 0, 6}));
  EXPECT_FALSE(crowd->SetDestination(id, {100, 0, 100}));
  ASSERT_TRUE(crowd->Destination(id).has_value());
  EXPECT_TRUE(Near(*crowd->Destination(id), Vector3{6, 0, 6}));  // the refused one changed nothing

  // The request is moved to the nearest walkable spot beside the wall, and its height of 1 drops
  // to the floor.
  ASSERT_TRUE(crowd->SetDestination(id, {4, 1, kWallZ}));  // inside the wall, above the floor
  const Vector3 snapped = *crowd->Destination(id);
  EXPECT_TRUE(mesh->IsOnMesh(snapped));
  EXPECT_NEAR(snapped.y, 0, 0.1f);
  EXPECT_LT(Vector3::Distance(snapped, {4, 0, kWallZ}), 1.0f);
  // Arrival is judged against the snapped point; the requested one inside the wall could never be
  // reached.
  StepUntilReached(id, 20);
  EXPECT_TRUE(crowd->ReachedDestination(id)) << crowd->Position(id).ToString() << " left "
                                             << crowd->RemainingDistance(id) << " to " << snapped.ToString();
}

TEST_F(CrowdTest, UnreachableDestinationEndsAtTheClosestPointWithoutReachingIt) {
  const AgentId id = crowd->AddAgent({}, {18, 0, 4});
  // Accepted because the point itself is on the mesh. That no route leads there shows only after
  // planning, as a partial path.
  ASSERT_TRUE(crowd->SetDestination(id, {32, 0, 2}));  // on the island
  for (int i = 0; i < 20 / kDt && !crowd->ReachedEndOfPath(id); ++i) crowd->Update(kDt);
  EXPECT_TRUE(crowd->IsPathPartial(id));
  // The end of the path and the destination are separate questions: code that waits only for
  // ReachedDestination would wait forever here.
  EXPECT_TRUE(crowd->ReachedEndOfPath(id));
  EXPECT_FALSE(crowd->ReachedDestination(id));
  EXPECT_LT(crowd->Position(id).x, 20);
}

TEST_F(CrowdTest, AddingIsRefusedOffTheMeshWhenFullAndForBadParameters) {
  EXPECT_TRUE(crowd->AddAgent({}, {100, 0, 100}).IsNull());
  AgentParams tooWide;
  tooWide.radius = def.maxAgentRadius * 2;
  EXPECT_TRUE(crowd->AddAgent(tooWide, {4, 0, 4}).IsNull());
  AgentParams negative;
  negative.maxSpeed = -1;
  EXPECT_TRUE(crowd->AddAgent(negative, {4, 0, 4}).IsNull());
  // A refused agent must not take up a slot.
  EXPECT_EQ(crowd->AgentCount(), 0);

  CrowdDef small;
  small.maxAgents = 2;
  std::string error;
  auto tiny = Crowd::Create(*mesh, small, error);
  ASSERT_NE(tiny, nullptr) << error;
  // Two agents fill this crowd, so the third is refused for lack of room and not for its position.
  EXPECT_FALSE(tiny->AddAgent({}, {4, 0, 4}).IsNull());
  EXPECT_FALSE(tiny->AddAgent({}, {6, 0, 4}).IsNull());
  EXPECT_TRUE(tiny->AddAgent({}, {8, 0, 4}).IsNull());

  // A crowd without room for agents is refused at creation, with the reason in the error text.
  small.maxAgents = 0;
  EXPECT_EQ(Crowd::Create(*mesh, small, error), nullptr);
  EXPECT_NE(error.find("at least one agent"), std::string::npos) << error;
}

TEST_F(CrowdTest, WarpSnapsOntoTheMeshOrIsRefused) {
  const AgentId id = crowd->AddAgent({}, {4, 0, 4});
  ASSERT_TRUE(crowd->SetDestination(id, {4, 0, 16}));
  // The target lies across the wall from the agent. A warp places it there directly, where Move
  // would stop at the wall.
  EXPECT_TRUE(crowd->Warp(id, {12, 0, 14}));
  EXPECT_TRUE(Near(crowd->Position(id), Vector3{12, 0, 14}));
  EXPECT_FALSE(crowd->Destination(id).has_value());  // a warp drops the path
  EXPECT_FALSE(crowd->HasPath(id));

  // A refused warp leaves the agent where it was.
  EXPECT_FALSE(crowd->Warp(id, {100, 0, 100}));
  EXPECT_TRUE(Near(crowd->Position(id), Vector3{12, 0, 14}));

  EXPECT_TRUE(crowd->Warp(id, {4, 0, kWallZ}));  // into the wall: lands beside it
  EXPECT_TRUE(mesh->IsOnMesh(crowd->Position(id)));
  EXPECT_TRUE(crowd->IsOnMesh(id));
}

TEST_F(CrowdTest, SetNextPositionKeepsTheDestination) {
  const AgentId id = crowd->AddAgent({}, {4, 0, 4});
  ASSERT_TRUE(crowd->SetDestination(id, {4, 0, 16}));
  crowd->Update(kDt);
  // Unlike Warp, this keeps the destination, so the agent walks on to it from the new place
  // without another SetDestination.
  ASSERT_TRUE(crowd->SetNextPosition(id, {18, 0, 12}));
  EXPECT_TRUE(Near(crowd->NextPosition(id), Vector3{18, 0, 12}));
  EXPECT_TRUE(Near(*crowd->Destination(id), Vector3{4, 0, 16}));
  StepUntilReached(id, 20);
  EXPECT_TRUE(crowd->ReachedDestination(id));
}

TEST_F(CrowdTest, WithoutPositionUpdatesTheOwnerStaysWhileTheAgentSimulates) {
  const AgentId id = crowd->AddAgent({}, {4, 0, 4});
  // From here the two positions part: Position stays put for the owner, while NextPosition follows
  // the simulated agent.
  crowd->SetUpdatePosition(id, false);
  ASSERT_TRUE(crowd->SetDestination(id, {12, 0, 4}));
  for (int i = 0; i < 30; ++i) crowd->Update(kDt);
  EXPECT_TRUE(Near(crowd->Position(id), Vector3{4, 0, 4}));
  EXPECT_GT(crowd->NextPosition(id).x, 5);
  // Switching updates back on brings Position level at once, with no Update in between.
  crowd->SetUpdatePosition(id, true);
  EXPECT_EQ(crowd->Position(id), crowd->NextPosition(id));
}

TEST_F(CrowdTest, RotationTurnsTowardsTheWalkOnlyWhenUpdated) {
  const AgentId turning = crowd->AddAgent({}, {4, 0, 4});
  const AgentId fixed = crowd->AddAgent({}, {4, 0, 7});
  // The second agent walks the same way but keeps its starting direction, which shows that walking
  // alone does not turn it.
  crowd->SetUpdateRotation(fixed, false);
  ASSERT_TRUE(crowd->SetDestination(turning, {14, 0, 4}));  // east
  ASSERT_TRUE(crowd->SetDestination(fixed, {14, 0, 7}));
  for (int i = 0; i < 60; ++i) crowd->Update(kDt);
  const Vector3 facing = crowd->Rotation(turning) * Vector3::Forward();
  // An x part above 0.95 means facing within about 18 degrees of east.
  EXPECT_GT(facing.x, 0.95f) << facing.ToString();
  EXPECT_EQ(crowd->Rotation(fixed) * Vector3::Forward(), Vector3::Forward());
}

TEST_F(CrowdTest, StoppedAgentHaltsAtOnceAndResumesItsPath) {
  const AgentId id = crowd->AddAgent({}, {4, 0, 4});
  ASSERT_TRUE(crowd->SetDestination(id, {14, 0, 4}));
  for (int i = 0; i < 30; ++i) crowd->Update(kDt);
  crowd->SetStopped(id, true);
  // The speed is gone as soon as the call returns, before any Update. ResetPath, in contrast, lets
  // the agent brake over the following steps.
  EXPECT_EQ(crowd->Velocity(id), Vector3::Zero());
  const Vector3 held = crowd->Position(id);
  for (int i = 0; i < 30; ++i) crowd->Update(kDt);
  EXPECT_LT(Vector3::Distance(crowd->Position(id), held), 0.01f);
  // Stopping only pauses the walk: the path is kept, so clearing the flag is enough to resume it.
  EXPECT_TRUE(crowd->HasPath(id));
  crowd->SetStopped(id, false);
  StepUntilReached(id, 20);
  EXPECT_TRUE(crowd->ReachedDestination(id));
}

TEST_F(CrowdTest, DisabledAgentLeavesTheSimulationAndDropsItsPath) {
  const AgentId id = crowd->AddAgent({}, {4, 0, 4});
  ASSERT_TRUE(crowd->SetDestination(id, {14, 0, 4}));
  crowd->Update(kDt);
  ASSERT_TRUE(crowd->SetEnabled(id, false));
  const Vector3 held = crowd->Position(id);
  for (int i = 0; i < 30; ++i) crowd->Update(kDt);
  // A disabled agent takes no part in Update, so it must not drift at all.
  EXPECT_TRUE(Near(crowd->Position(id), held, 0));
  EXPECT_FALSE(crowd->IsEnabled(id));
  // False although the agent stands on walkable ground, because a disabled agent is not placed on
  // the mesh.
  EXPECT_FALSE(crowd->IsOnMesh(id));
  // Requests made while disabled are refused, not stored for later.
  EXPECT_FALSE(crowd->SetDestination(id, {14, 0, 4}));
  EXPECT_FALSE(crowd->Move(id, {1, 0, 0}));

  // Placed elsewhere while off, as a respawn does, then back on.
  EXPECT_TRUE(crowd->SetNextPosition(id, {12, 0, 14}));
  // Enabling starts from the position set while the agent was off. The earlier destination does
  // not return, so the caller has to set a new one.
  ASSERT_TRUE(crowd->SetEnabled(id, true));
  EXPECT_TRUE(crowd->IsOnMesh(id));
  EXPECT_TRUE(Near(crowd->Position(id), Vector3{12, 0, 14}));
  EXPECT_FALSE(crowd->Destination(id).has_value());
  EXPECT_TRUE(crowd->SetDestination(id, {14, 0, 14}));
}

TEST_F(CrowdTest, ResetPathStopsTheWalk) {
  const AgentId id = crowd->AddAgent({}, {4, 0, 4});
  ASSERT_TRUE(crowd->SetDestination(id, {14, 0, 4}));
  for (int i = 0; i < 15; ++i) crowd->Update(kDt);
  crowd->ResetPath(id);
  EXPECT_FALSE(crowd->HasPath(id));
  EXPECT_FALSE(crowd->Destination(id).has_value());
  EXPECT_TRUE(crowd->PathCorners(id).empty());
  // Without a path the distance is infinite and not 0, so comparing it with a stopping distance
  // cannot look like arrival.
  EXPECT_TRUE(std::isinf(crowd->RemainingDistance(id)));
  for (int i = 0; i < 30; ++i) crowd->Update(kDt);  // brakes
  // Sampled after a second of braking, since the agent may still roll on a little when its path is
  // dropped.
  const Vector3 halted = crowd->Position(id);
  for (int i = 0; i < 30; ++i) crowd->Update(kDt);
  EXPECT_LT(Vector3::Distance(crowd->Position(id), halted), 0.01f);
  // Well short of the destination at x = 14, so it was the reset that ended the walk.
  EXPECT_LT(halted.x, 10);
}

TEST_F(CrowdTest, AgentsHeadingForOnePointKeepApartAndStayOnTheMesh) {
  std::vector<AgentId> ids;
  // The agents start 2 apart in a row, from x = 2 to x = 16.
  for (int i = 0; i < 8; ++i) ids.push_back(crowd->AddAgent({}, {2.0f + 2 * static_cast<float>(i), 0, 3}));
  for (AgentId id : ids) ASSERT_TRUE(crowd->SetDestination(id, {10, 0, 15}));
  // Runs for a fixed 20 seconds and does not wait for arrival, because eight agents cannot all
  // stand on the one point.
  for (int step = 0; step < 20 / kDt; ++step) crowd->Update(kDt);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const Vector3 p = crowd->Position(ids[i]);
    EXPECT_TRUE(mesh->IsOnMesh(p)) << p.ToString();
    // The destination is beyond the wall, so an agent still south of it was blocked or pushed back
    // by the others.
    EXPECT_GT(p.z, kWallZ) << "agent " << i << " did not get past the wall";
    // Crowding around one point squeezes them a little, never onto each other.
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_GT(Vector3::Distance(p, crowd->Position(ids[j])), 0.6f) << "agents " << i << " and " << j;
  }
}

}  // namespace
}  // namespace tamo::engine::test
