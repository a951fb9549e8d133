// A bot's crude dodge: sideways off the line of an incoming bullet, nothing for one that
// flies away or is still far.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/bots/BotSteering.h"

namespace tamo::bots {
namespace {

using engine::Vector3;

struct DodgeCase {
  std::string name;
  std::vector<IncomingBullet> bullets;
  Vector3 expected;  // unit direction or zero
};

class Dodge : public ::testing::TestWithParam<DodgeCase> {};

TEST_P(Dodge, StepsAsideFromWhatComes) {
  const Vector3 got = DodgeDirection(Vector3{0, 0, 0}, GetParam().bullets);
  EXPECT_NEAR(got.x, GetParam().expected.x, 1e-4f);
  EXPECT_NEAR(got.y, 0, 1e-6f);
  EXPECT_NEAR(got.z, GetParam().expected.z, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Bots, Dodge,
    ::testing::Values(DodgeCase{"NoBulletsNoDodge", {}, {}},
                      // Passing on the bot's left (x < 0): the bot steps right, away from its line.
                      DodgeCase{"OffTheLineOfFlight", {{{-1, 0, 3}, {0, 0, -10}}}, {1, 0, 0}},
                      // Straight at the bot: either side will do; this one is the left of its heading.
                      DodgeCase{"StraightAtTheBot", {{{0, 0, 3}, {0, 0, -10}}}, {1, 0, 0}},
                      DodgeCase{"FlyingAway", {{{0, 0, 3}, {0, 0, 10}}}, {}},
                      DodgeCase{"TooFarToMatter", {{{0, 0, DodgeRadius + 1}, {0, 0, -10}}}, {}},
                      // Velocity unknown on this device: straight away from the bullet.
                      DodgeCase{"UnknownFlightMovesAway", {{{0, 0, 2}, {}}}, {0, 0, -1}},
                      // Two bullets from either side along the same line cancel their pushes sideways.
                      DodgeCase{
                          "OpposedPushesCancel", {{{-1, 0, 3}, {0, 0, -10}}, {{1, 0, 3}, {0, 0, -10}}}, {}}),
    [](const ::testing::TestParamInfo<DodgeCase>& param) { return param.param.name; });

TEST(BotSteering, FlatDropsTheHeightAndKeepsUnitLength) {
  const Vector3 flat = Flat(Vector3{3, 5, 4});
  EXPECT_FLOAT_EQ(flat.x, 0.6f);
  EXPECT_FLOAT_EQ(flat.y, 0);
  EXPECT_FLOAT_EQ(flat.z, 0.8f);
  EXPECT_EQ(Flat(Vector3{0, 2, 0}), Vector3{});
}

}  // namespace
}  // namespace tamo::bots
