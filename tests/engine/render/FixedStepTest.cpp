#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/render/FixedStep.h"
#include "engine/render/PoseHistory.h"

namespace tamo::engine {
namespace {

constexpr double kStep = 1.0 / 60.0;

struct AccumulatorCase {
  const char* name;
  std::vector<double> frames;  // real seconds per frame
  std::vector<int> steps;      // steps each frame asks for
  float alpha;                 // after the last frame
};

class FixedStepCases : public ::testing::TestWithParam<AccumulatorCase> {};

TEST_P(FixedStepCases, StepsFollowRealTime) {
  const AccumulatorCase& c = GetParam();
  FixedStep clock(kStep, 5);
  std::vector<int> steps;
  for (double frame : c.frames) steps.push_back(clock.Advance(frame));
  EXPECT_EQ(steps, c.steps);
  EXPECT_NEAR(clock.Alpha(), c.alpha, 1e-4);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(
    FixedStep, FixedStepCases,
    ::testing::Values(AccumulatorCase{"SixtyHertz", {kStep, kStep, kStep}, {1, 1, 1}, 0},
                      AccumulatorCase{
                          "FastScreen", {kStep / 4, kStep / 4, kStep / 4, kStep / 4}, {0, 0, 0, 1}, 0},
                      AccumulatorCase{"HalfwayThrough", {kStep * 1.5}, {1}, 0.5f},
                      // A stall of half a second adds five steps and drops the rest.
                      AccumulatorCase{"SlowFrameIsCapped", {0.5, kStep}, {5, 1}, 0},
                      AccumulatorCase{"BadTimeIsNone", {-1, kNaN, kStep}, {0, 0, 1}, 0}),
    [](const auto& param) { return std::string(param.param.name); });

// A body moving at a constant speed, simulated in fixed steps and drawn once a frame.
struct Mover {
  FixedStep clock{kStep, 100};
  PoseHistory history;
  float x = 0;
  std::vector<float> simulated;  // x after each step
  std::vector<float> drawn;      // x of each frame's drawing

  void Frame(double seconds) {
    int steps = clock.Advance(seconds);
    for (int i = 0; i < steps; ++i) {
      x += 3.0f * static_cast<float>(kStep);
      simulated.push_back(x);
      history.BeginStep();
      history.Record(1, {{x, 0, 0}, 0});
    }
    Pose pose;
    if (history.Sample(1, clock.Alpha(), pose)) drawn.push_back(pose.position.x);
  }
};

TEST(FixedStep, ASlowFrameNeverChangesTheSimulation) {
  Mover steady, stalled;
  for (int i = 0; i < 60; ++i) steady.Frame(kStep);
  for (int i = 0; i < 30; ++i) stalled.Frame(kStep);
  stalled.Frame(kStep * 20);  // a hitch of a third of a second
  for (int i = 0; i < 10; ++i) stalled.Frame(kStep);
  ASSERT_EQ(steady.simulated.size(), stalled.simulated.size());
  EXPECT_EQ(steady.simulated, stalled.simulated) << "the same steps, the same states, whatever the frames";
}

TEST(FixedStep, AFastFrameDrawsBetweenTheLastTwoStates) {
  Mover mover;
  mover.Frame(kStep);
  mover.Frame(kStep);  // two steps: x at 0.05 and 0.1
  mover.drawn.clear();
  for (int i = 0; i < 4; ++i) mover.Frame(kStep / 4);  // a 240 Hz screen
  ASSERT_EQ(mover.drawn.size(), 4u);
  float previous = mover.simulated[mover.simulated.size() - 2];
  float latest = mover.simulated.back();
  // The first three frames fall between the two states; the fourth brings a new step.
  EXPECT_NEAR(mover.drawn[0], 0.05f + 0.25f * 0.05f, 1e-5);
  EXPECT_NEAR(mover.drawn[1], 0.05f + 0.5f * 0.05f, 1e-5);
  EXPECT_NEAR(mover.drawn[2], 0.05f + 0.75f * 0.05f, 1e-5);
  EXPECT_NEAR(mover.drawn[3], previous, 1e-5);
  EXPECT_LT(mover.drawn[3], latest);
}

TEST(PoseHistory, NewcomersJumpsAndTheGone) {
  PoseHistory history;
  history.BeginStep();
  history.Record(1, {{0, 0, 0}, 3.0f});
  history.BeginStep();
  history.Record(1, {{1, 0, 0}, -3.0f});
  history.Record(2, {{5, 0, 5}, 0});  // new: drawn where it is, not slid in from anywhere
  history.Record(3, {{0, 0, 0}, 0});
  history.BeginStep();
  history.Record(1, {{1, 0, 0}, -3.0f});
  history.Record(2, {{5, 0, 5}, 0});
  history.Record(3, {{20, 0, 0}, 0});  // a respawn across the room: not smeared
  Pose pose;
  ASSERT_TRUE(history.Sample(3, 0.5f, pose));
  EXPECT_FLOAT_EQ(pose.position.x, 20);
  ASSERT_TRUE(history.Sample(2, 0.5f, pose));
  EXPECT_FLOAT_EQ(pose.position.x, 5);

  history.BeginStep();
  history.Record(1, {{2, 0, 0}, -3.0f});
  history.BeginStep();
  history.Record(1, {{2, 0, 0}, 3.0f});
  EXPECT_FALSE(history.Sample(2, 0.5f, pose)) << "no longer recorded: forgotten";
  ASSERT_TRUE(history.Sample(1, 0.5f, pose));
  // From -3 to 3 radians the short way is through pi, not through 0.
  EXPECT_GT(std::abs(pose.yaw), 3.0f);
  EXPECT_EQ(history.Size(), 1u);
}

}  // namespace
}  // namespace tamo::engine
