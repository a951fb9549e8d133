// Automatic walking of a character, on the hosting device.
#include <gtest/gtest.h>

#include "PlayerTestSupport.h"
#include "engine/navigation/NavMesh.h"
#include "game/player/ForcedMove.h"

namespace tamo::playertest {
namespace {

using State = PlayerController::State;

// Drives ForcedMove on the hosting device's own player and checks when a walk starts, ends, calls
// back and hands control back. The fixture joins a session without clients, keeps the host
// runtime's scope open for the whole test and steps until the agent has settled. A test then calls
// SetDestination and steps time past the expected end. The callback from Counter raises a shared
// count, so a missing call and a doubled one both show.
class ForcedMoveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(session.Join());
    player = session.host->LocalPlayer();
    scope = std::make_unique<engine::Runtime::Scope>(session.host->runtime);
    session.Step(30);  // the agent settles on the mesh
  }
  engine::Vector3 Position() const { return player->GetTransform().Position(); }
  ForcedMove::Callback Counter() {
    return [this] { ++callbacks; };
  }

  PlayerSession session{0};
  PlayerController* player = nullptr;
  // Declared after the session because members are destroyed in reverse order: the scope has to
  // close while the runtime it was opened on still exists.
  std::unique_ptr<engine::Runtime::Scope> scope;
  int callbacks = 0;
};

class ForcedMoveSpeedTest : public ForcedMoveTest, public ::testing::WithParamInterface<float> {};

// From x = -4 to x = 4 is 8 units, which speed 4 covers in 2 s. The same times are expected at
// game speed 0.5, so the walk must not slow down with the game.
TEST_P(ForcedMoveSpeedTest, EightUnitsAtSpeedFourTakeTwoSecondsOfRealTime) {
  session.host->Match()->SetServerGameSpeed(GetParam());
  player->GetTransform().SetPosition({-4, 0, 3});
  session.Step(2);
  const engine::Vector3 target{4, 0, 3};
  ForcedMove walk;
  walk.SetDestination(&player->Owner(), false, target, Counter());
  EXPECT_TRUE(walk.enabled());
  EXPECT_FALSE(walk.isUsingNavmesh());
  EXPECT_FALSE(player->navMeshAgent->Enabled());  // the straight walk ignores the mesh
  EXPECT_EQ(player->PlayerState.Get(), State::RUNNING);

  // The checks at 1.9 s and 2.1 s bracket the 2 s arrival.
  session.StepSeconds(1.9);
  EXPECT_TRUE(walk.enabled());
  EXPECT_GT(engine::Vector3::Distance(Position(), target), 0.1f);
  EXPECT_EQ(callbacks, 0);

  session.StepSeconds(0.2);
  EXPECT_FALSE(walk.enabled());
  EXPECT_EQ(callbacks, 1);
  EXPECT_LT(engine::Vector3::Distance(Position(), target), 0.05f);
  EXPECT_TRUE(player->navMeshAgent->Enabled());
  EXPECT_FLOAT_EQ(player->navMeshAgent->Speed(), player->speed);
  session.StepSeconds(1);
  EXPECT_EQ(callbacks, 1);
}

INSTANTIATE_TEST_SUITE_P(GameSpeeds, ForcedMoveSpeedTest, ::testing::Values(1.f, 0.5f),
                         [](const ::testing::TestParamInfo<float>& param) {
                           // gtest does not accept a dot in a parameter name, so 0.5 cannot name
                           // its own test. Another speed added to the list would also be called
                           // HalfSpeed and clash.
                           return param.param == 1.f ? std::string("FullSpeed") : std::string("HalfSpeed");
                         });

TEST_F(ForcedMoveTest, TheWalkIsAnArcAboutTheWorldOrigin) {
  // From (6, 0, 0) to (0, 0, 6): half way the character is on the circle of radius 6,
  // not on the straight line between the two points.
  player->GetTransform().SetPosition({6, 0, 0});
  ForcedMove walk;
  walk.SetDestination(&player->Owner(), false, {0, 0, 6}, 2, Counter());
  session.StepSeconds(1);
  // The middle of the straight line, (3, 0, 3), is only about 4.24 from the origin, so a tolerance
  // of 0.1 tells the arc from the line.
  EXPECT_NEAR(Position().Magnitude(), 6, 0.1);
  session.StepSeconds(1.1);
  EXPECT_EQ(callbacks, 1);
}

TEST_F(ForcedMoveTest, AWalkThatCannotStartCallsBackAtOnce) {
  ForcedMove walk;
  walk.SetDestination(nullptr, false, {1, 0, 1}, Counter());
  EXPECT_EQ(callbacks, 1);
  EXPECT_FALSE(walk.enabled());

  engine::SceneObject* crate = session.host->runtime.CreateObject("Crate");  // no agent
  walk.SetDestination(crate, false, {1, 0, 1}, 1, Counter());
  EXPECT_EQ(callbacks, 2);
  EXPECT_FALSE(walk.enabled());
  // Longer than the 1 s asked for, so a walk that had started after all would have moved the
  // crate.
  session.StepSeconds(1.5);
  EXPECT_EQ(crate->GetTransform().Position(), engine::Vector3{});
}

TEST_F(ForcedMoveTest, ASecondWalkReplacesTheFirst) {
  int first = 0;
  ForcedMove walk;
  walk.SetDestination(&player->Owner(), false, {0, 0, 8}, 1, [&first] { ++first; });
  session.StepSeconds(0.5);
  // The second walk gets its own full second from here, and the first one's callback is dropped,
  // not called early.
  walk.SetDestination(&player->Owner(), false, {8, 0, 0}, 1, Counter());
  session.StepSeconds(1.2);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(callbacks, 1);
  EXPECT_LT(engine::Vector3::Distance(Position(), {8, 0, 0}), 0.05f);
}

TEST_F(ForcedMoveTest, StoppingEndsTheWalkWhereItIs) {
  ForcedMove walk;
  walk.SetDestination(&player->Owner(), false, {0, 0, 8}, 2, Counter());
  session.StepSeconds(0.5);
  walk.StopAutoMove();
  EXPECT_FALSE(walk.enabled());
  // Stopping calls back within StopAutoMove itself, before another frame runs.
  EXPECT_EQ(callbacks, 1);
  const engine::Vector3 stopped = Position();
  session.StepSeconds(2);
  EXPECT_LT(engine::Vector3::Distance(Position(), stopped), 0.05f);
  EXPECT_EQ(callbacks, 1);
}

TEST_F(ForcedMoveTest, TheStickHasNoSayWhileTheCharacterWalks) {
  StickControllerBase* stick = session.host->runtime.CreateObject("Stick")->AddComponent<SingleStick>();
  player->GetTransform().SetPosition({0, 0, -4});
  session.Step(2);
  player->forcedMove().SetDestination(&player->Owner(), false, {0, 0, 4}, 2, Counter());
  stick->OnPointerDown({0, 0});
  stick->OnDrag({-1, 0}, {-1, 0});  // hard right
  session.StepSeconds(1);
  EXPECT_NEAR(Position().x, 0, 0.05);
  EXPECT_EQ(player->PlayerState.Get(), State::RUNNING);
  session.StepSeconds(1.1);
  EXPECT_EQ(callbacks, 1);
  // The drag was never released, so half a second at speed 4 gives about 2 units to the right.
  session.StepSeconds(0.5);  // the stick takes over again
  EXPECT_GT(Position().x, 1);
}

TEST_F(ForcedMoveTest, AMeshWalkPlansThePathThenHandsOverToTheAgent) {
  player->GetTransform().SetPosition({-6, 0, -6});
  session.Step(5);
  ForcedMove walk;
  walk.SetDestination(&player->Owner(), true, {6, 0, -6}, 2, Counter());
  EXPECT_TRUE(walk.isUsingNavmesh());
  session.Step(5);
  // With the mesh, the callback means that the agent has its path, not that the character has
  // arrived.
  EXPECT_EQ(callbacks, 1);
  EXPECT_FALSE(walk.enabled());
  EXPECT_TRUE(player->navMeshAgent->HasPath());
  EXPECT_FLOAT_EQ(player->navMeshAgent->Speed(), player->speed);
  session.StepSeconds(5);
  EXPECT_LT(engine::Vector3::Distance(Position(), {6, 0, -6}), 0.5f);
}

TEST(ForcedMovePathTest, PathLengthSumsTheCorners) {
  engine::NavPath path;
  path.corners = {{0, 0, 0}, {3, 0, 4}, {3, 0, 10}};
  EXPECT_FLOAT_EQ(ForcedMove::GetPathLength(path), 0);  // invalid
  path.status = engine::NavPathStatus::Partial;
  // The corners are 5 apart (3 and 4 along the axes) and then 6, so 11; a partial path is measured
  // like a whole one.
  EXPECT_FLOAT_EQ(ForcedMove::GetPathLength(path), 11);
  path.corners.resize(1);
  EXPECT_FLOAT_EQ(ForcedMove::GetPathLength(path), 0);
}

}  // namespace
}  // namespace tamo::playertest
