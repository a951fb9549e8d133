// Where a shot must go to meet a target that keeps its course.
#include <gtest/gtest.h>

#include "game/player/LeadPrediction.h"
#include "game/player/PlayerController.h"

namespace tamo {
namespace {

using engine::Vector3;

struct LeadCase {
  const char* what;
  Vector3 target;  // relative to a shooter at the origin
  Vector3 velocity;
  float shotSpeed;
  float time;
};

TEST(LeadPredictionTest, TheShotMeetsTheTargetOrAimsAtItWhenItCannot) {
  const LeadCase cases[] = {
      {"a standing target is aimed at where it stands", {4, 0, 3}, {0.01f, 0, 0.01f}, 10, 0},
      {"a target crossing the line of fire is led", {0, 0, 10}, {3, 0, 0}, 5, 2.5f},
      {"a target as fast as the shot, coming closer, is met halfway", {10, 0, 0}, {-5, 0, 0}, 5, 1},
      {"a target faster than the shot and going away is aimed at itself", {10, 0, 0}, {20, 0, 0}, 10, 0},
      {"a target coming straight at the shot is met sooner", {12, 0, 0}, {-2, 0, 0}, 4, 2},
  };
  for (const LeadCase& c : cases) {
    SCOPED_TRACE(c.what);
    const float t = TimeToTravel(c.shotSpeed, c.target, c.velocity);
    EXPECT_NEAR(t, c.time, 1e-4f);
    const Vector3 lead = PredictivePos({}, {}, c.shotSpeed, c.target, c.velocity);
    EXPECT_NEAR(lead.x, c.target.x + c.velocity.x * c.time, 1e-3f);
    EXPECT_NEAR(lead.z, c.target.z + c.velocity.z * c.time, 1e-3f);
    // Where the shot is met, it has flown exactly as far as the target is from the shooter.
    if (c.time > 0) {
      EXPECT_NEAR(lead.Magnitude(), c.shotSpeed * t, 1e-3f);
    }
  }
}

TEST(LeadPredictionTest, ThePlayerOffersTheSameReckoning) {
  EXPECT_FLOAT_EQ(PlayerController::TimeToTravel(5, {0, 0, 10}, {3, 0, 0}), 2.5f);
  EXPECT_FLOAT_EQ(PlayerController::PredictivePos({}, {}, 5, {0, 0, 10}, {3, 0, 0}).x, 7.5f);
}

TEST(LeadPredictionTest, TheShootersOwnMotionCountsAgainstTheTargets) {
  // Shooter and target moving alike: relative to each other they stand.
  const Vector3 lead = PredictivePos({1, 0, 1}, {2, 0, 0}, 10, {5, 0, 1}, {2, 0, 0});
  EXPECT_NEAR(lead.x, 5, 1e-5f);
  EXPECT_NEAR(lead.z, 1, 1e-5f);
}

}  // namespace
}  // namespace tamo
