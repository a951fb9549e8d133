// The keyboard and gamepad state the platform layer fills and the game reads.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/platform/InputState.h"

namespace tamo::engine {
namespace {

// Keys held together and the direction they should give, with x to the right and y up.
struct KeysCase {
  const char* name;
  std::vector<Key> down;
  Vector2 direction;
};
// GoogleTest finds this by argument lookup and prints the case name in failures instead of the raw
// bytes of the struct.
void PrintTo(const KeysCase& c, std::ostream* os) { *os << c.name; }

class KeyboardDirectionTest : public ::testing::TestWithParam<KeysCase> {};

// Exact comparison works because each axis is a whole -1, 0 or 1. Diagonals are not shortened to
// length one: W with D gives (1, 1).
TEST_P(KeyboardDirectionTest, WasdAndArrowsPointTheSameWay) {
  InputState input;
  for (Key key : GetParam().down) input.SetKey(key, true);
  EXPECT_EQ(input.KeyboardDirection().x, GetParam().direction.x);
  EXPECT_EQ(input.KeyboardDirection().y, GetParam().direction.y);
}

// Each way counts once however many of its keys are down: W with Up gives 1, not 2. Opposites
// cancel across the key sets too, so W with Down gives 0. The closing lambda makes the case name
// part of the test name, so names must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardDirectionTest,
    ::testing::Values(KeysCase{"Nothing", {}, {0, 0}}, KeysCase{"W", {Key::W}, {0, 1}},
                      KeysCase{"S", {Key::S}, {0, -1}}, KeysCase{"A", {Key::A}, {-1, 0}},
                      KeysCase{"D", {Key::D}, {1, 0}}, KeysCase{"UpArrow", {Key::Up}, {0, 1}},
                      KeysCase{"LeftArrow", {Key::Left}, {-1, 0}}, KeysCase{"WD", {Key::W, Key::D}, {1, 1}},
                      KeysCase{"DownAndLeftArrows", {Key::Down, Key::Left}, {-1, -1}},
                      KeysCase{"OppositesCancel", {Key::A, Key::D}, {0, 0}},
                      KeysCase{"OppositesAcrossKeySets", {Key::W, Key::Down}, {0, 0}},
                      KeysCase{"KeyAndArrowOfOneWayCountOnce", {Key::W, Key::Up}, {0, 1}},
                      KeysCase{"OtherKeysDoNotSteer", {Key::Space, Key::Enter}, {0, 0}}),
    [](const ::testing::TestParamInfo<KeysCase>& param) { return std::string(param.param.name); });

struct StickCase {
  const char* name;
  Vector2 axes;
  float deadZone;
  Vector2 direction;
};
void PrintTo(const StickCase& c, std::ostream* os) { *os << c.name; }

class GamepadDirectionTest : public ::testing::TestWithParam<StickCase> {};

TEST_P(GamepadDirectionTest, TheDeadZoneSwallowsDriftAndTheRestIsRescaled) {
  InputState input;
  // Connecting comes first, since a stick set on a disconnected gamepad reads as centred.
  input.SetGamepadConnected(true);
  input.SetGamepadLeftStick(GetParam().axes);
  const Vector2 got = input.GamepadDirection(GetParam().deadZone);
  EXPECT_NEAR(got.x, GetParam().direction.x, 1e-5);
  EXPECT_NEAR(got.y, GetParam().direction.y, 1e-5);
}

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// What lies past the dead zone is stretched back to the full range: 0.6 with a zone of 0.2 gives
// (0.6 - 0.2) / (1 - 0.2) = 0.5. The drift case has a length of about 0.18, inside the zone. The
// corner has a length of about 1.41 and is cut to 1, leaving 0.7071 on each axis.
INSTANTIATE_TEST_SUITE_P(
    Sticks, GamepadDirectionTest,
    ::testing::Values(StickCase{"Centred", {0, 0}, 0.2f, {0, 0}},
                      StickCase{"DriftInsideTheDeadZone", {0.1f, -0.15f}, 0.2f, {0, 0}},
                      StickCase{"OnTheEdgeOfTheDeadZone", {0.2f, 0}, 0.2f, {0, 0}},
                      StickCase{"HalfWayPastTheDeadZone", {0.6f, 0}, 0.2f, {0.5f, 0}},
                      StickCase{"FullRight", {1, 0}, 0.2f, {1, 0}},
                      StickCase{"FullUpWithoutDeadZone", {0, 1}, 0, {0, 1}},
                      StickCase{"CornerIsCappedAtFullDeflection", {1, 1}, 0.2f, {0.70710677f, 0.70710677f}},
                      StickCase{"OutOfRangeAxesAreClamped", {-3, 0}, 0.2f, {-1, 0}},
                      StickCase{"NaNReadsAsCentred", {NaN, NaN}, 0.2f, {0, 0}}),
    [](const ::testing::TestParamInfo<StickCase>& param) { return std::string(param.param.name); });

TEST(InputStateTest, ADisconnectedGamepadReadsIdleAndReleaseAllLetsGoOfEverything) {
  Runtime runtime;
  InputState& input = Input(runtime);
  EXPECT_EQ(&input, &Input(runtime));  // one per device
  input.SetGamepadLeftStick({1, 0});
  input.SetGamepadButton(GamepadButton::South, true);
  EXPECT_EQ(input.GamepadDirection(0).x, 0);  // not connected yet
  EXPECT_FALSE(input.IsGamepadButtonDown(GamepadButton::South));
  // Stick and button are set again after connecting, so the test does not depend on whether the
  // earlier values were dropped or only hidden.
  input.SetGamepadConnected(true);
  input.SetGamepadLeftStick({1, 0});
  input.SetGamepadButton(GamepadButton::South, true);
  EXPECT_EQ(input.GamepadDirection(0).x, 1);
  EXPECT_TRUE(input.IsGamepadButtonDown(GamepadButton::South));
  input.SetGamepadConnected(false);  // pulled out mid-push
  // Reconnecting before reading shows that unplugging cleared the held input. Had it only been
  // hidden, the old push would come back here.
  input.SetGamepadConnected(true);
  EXPECT_EQ(input.GamepadDirection(0).x, 0);
  EXPECT_FALSE(input.IsGamepadButtonDown(GamepadButton::South));

  input.SetKey(Key::D, true);
  input.SetGamepadLeftStick({0, 1});
  input.SetGamepadButton(GamepadButton::Start, true);
  // Lets go of keys, stick and buttons but keeps the gamepad connected, so new input counts
  // without another connect.
  input.ReleaseAll();
  EXPECT_FALSE(input.IsKeyDown(Key::D));
  EXPECT_EQ(input.GamepadDirection(0).y, 0);
  EXPECT_FALSE(input.IsGamepadButtonDown(GamepadButton::Start));
  EXPECT_TRUE(input.GamepadConnected());
}

}  // namespace
}  // namespace tamo::engine
