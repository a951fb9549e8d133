/*
 * Fixes how the vector, scalar, colour and float text helpers behave at their edges, such as zero
 * vectors, extreme lengths, clamping, wrapping and malformed hex. EXPECT_EQ on vectors and colours
 * goes through their own ==, which tolerates a small distance, so the tests that pin this
 * tolerance underpin the others. Scalar results are compared with EXPECT_FLOAT_EQ or an explicit
 * margin, except where the exact value matters.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Random.h"
#include "engine/math/FloatText.h"
#include "engine/math/Math.h"

namespace tamo::engine {
namespace {

TEST(VectorTest, EqualMeansCloserThanOneHundredThousandth) {
  const Vector3 p{1, 2, 3};
  // Neighbouring floats near 1 are about 0.0000001 apart, fine enough for 0.000009 and 0.000011 to
  // fall on different sides of the limit.
  EXPECT_TRUE(p == (Vector3{1.000009f, 2, 3}));
  EXPECT_FALSE(p == (Vector3{1.000011f, 2, 3}));
  // The distance counts, not each axis on its own.
  EXPECT_FALSE(p == (Vector3{1.000007f, 2.000007f, 3.000007f}));
  // Three errors of 0.000007 add up to a distance of about 0.000012, over the limit although each
  // axis alone is under it.
  EXPECT_TRUE(p != (Vector3{1.000007f, 2.000007f, 3.000007f}));
  EXPECT_TRUE((Vector2{5, 5}) == (Vector2{5.000008f, 5}));
  EXPECT_FALSE((Vector2{5, 5}) == (Vector2{5.000008f, 5.000008f}));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Comparisons with NaN are false, so a vector holding one does not even equal itself.
  EXPECT_FALSE((Vector3{nan, 0, 0}) == (Vector3{nan, 0, 0}));
}

TEST(VectorTest, NormalizedKeepsDirectionAndLeavesZeroAlone) {
  EXPECT_EQ(Vector3::Zero().Normalized(), Vector3::Zero());
  EXPECT_EQ(Vector2::Zero().Normalized(), Vector2::Zero());
  EXPECT_EQ((Vector3{0, 3, 4}).Normalized(), (Vector3{0, 0.6f, 0.8f}));
  EXPECT_EQ((Vector2{-3, 4}).Normalized(), (Vector2{-0.6f, 0.8f}));
  // Lengths past the float range, and tiny ones, still give unit vectors.
  const float big = std::numeric_limits<float>::max();
  // Squaring the largest float overflows to infinity, and dividing by that length would give zero
  // instead of a unit vector.
  EXPECT_EQ((Vector3{big, big, 0}).Normalized(), (Vector3{std::sqrt(0.5f), std::sqrt(0.5f), 0}));
  EXPECT_EQ((Vector2{big, -big}).Normalized(), (Vector2{std::sqrt(0.5f), -std::sqrt(0.5f)}));
  // The square of 1e-30 underflows to 0 in float, which would make this vector pass for a zero
  // one.
  EXPECT_EQ((Vector3{0, 0, 1e-30f}).Normalized(), Vector3::Forward());
  EXPECT_FLOAT_EQ((Vector3{1e30f, 1e30f, 1e30f}).Magnitude(), 1e30f * std::sqrt(3.f));
}

TEST(VectorTest, LerpClampsAndLerpUnclampedExtrapolates) {
  const Vector3 a{0, 0, 0}, b{10, -20, 4};
  EXPECT_EQ(Vector3::Lerp(a, b, 0.25f), (Vector3{2.5f, -5, 1}));
  EXPECT_EQ(Vector3::Lerp(a, b, -1), a);
  EXPECT_EQ(Vector3::Lerp(a, b, 2), b);
  EXPECT_EQ(Vector3::LerpUnclamped(a, b, 2), (Vector3{20, -40, 8}));
  EXPECT_EQ(Vector3::LerpUnclamped(a, b, -0.5f), (Vector3{-5, 10, -2}));
  EXPECT_EQ(Vector2::Lerp({1, 1}, {3, 5}, 7), (Vector2{3, 5}));
  // At 1.5 the result is 1 + 1.5 * 2 = 4 and 1 + 1.5 * 4 = 7.
  EXPECT_EQ(Vector2::LerpUnclamped({1, 1}, {3, 5}, 1.5f), (Vector2{4, 7}));
  EXPECT_FLOAT_EQ(Mathf::Lerp(2, 4, 1.5f), 4);
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(2, 4, 1.5f), 5);
}

TEST(VectorTest, AngleIsUnsignedDegreesAndZeroForAZeroVector) {
  struct Case {
    Vector3 a, b;
    float degrees;
  };
  // The squares of these leave the float range at either end, so the angle must not depend on
  // plain float products.
  const float big = 1e30f, tiny = 1e-30f;
  const Case cases[] = {
      {Vector3::Forward(), Vector3::Forward(), 0},       {Vector3::Forward(), Vector3::Right(), 90},
      {Vector3::Forward(), Vector3::Back(), 180},        {Vector3{1, 0, 1}, Vector3::Right(), 45},
      {Vector3{1, 1, 0}, Vector3{-1, 1, 0}, 90},         {Vector3{big, 0, 0}, Vector3{0, big, 0}, 90},
      {Vector3{tiny, 0, 0}, Vector3{tiny, tiny, 0}, 45}, {Vector3::Zero(), Vector3::Up(), 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Vector3::Angle(c.a, c.b), c.degrees, 1e-3f) << c.a.ToString() << " " << c.b.ToString();
    EXPECT_NEAR(Vector3::Angle(c.b, c.a), c.degrees, 1e-3f);
  }
}

TEST(VectorTest, MoveTowardsAndProjectOnPlane) {
  EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), (Vector3{3, 0, 0}));
  EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), (Vector3{1, 0, 0}));
  // The normal need not have unit length: five times Up describes the same plane as Up.
  EXPECT_EQ(Vector3::ProjectOnPlane({1, 2, 3}, Vector3::Up() * 5), (Vector3{1, 0, 3}));
  // A zero normal defines no plane, so the vector comes back unchanged.
  EXPECT_EQ(Vector3::ProjectOnPlane({1, 2, 3}, Vector3::Zero()), (Vector3{1, 2, 3}));
  // The ground plane is x and z; FromGround takes the height y as its second argument.
  EXPECT_EQ(ToGround({1, 2, 3}), (Vector2{1, 3}));
  EXPECT_EQ(FromGround({1, 3}, 2), (Vector3{1, 2, 3}));
}

TEST(MathfTest, WrappingAndStepping) {
  EXPECT_FLOAT_EQ(Mathf::Repeat(370, 360), 10);
  EXPECT_FLOAT_EQ(Mathf::Repeat(-10, 360), 350);
  // In float, 360 - 1e-9 rounds to 360 itself, which would break the rule that the result stays
  // below the length.
  EXPECT_LT(Mathf::Repeat(-1e-9f, 360), 360.f);
  // The value bounces between 0 and 2 with a period of 4: 3 is on its way down at 1, and 5 is on
  // its way up at 1.
  EXPECT_FLOAT_EQ(Mathf::PingPong(3, 2), 1);
  EXPECT_FLOAT_EQ(Mathf::PingPong(5, 2), 1);
  // The result is the shorter signed turn from the first angle to the second. A half turn could go
  // either way and reads as +180.
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 180), 180);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, -180), 180);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 20, 40), 1);
  // An empty range would mean dividing by zero; the answer is defined as 0.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 10, 40), 0);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 4), 4);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, -1, 4), -1);
  EXPECT_TRUE(Mathf::Approximately(1.f, 1.f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.f, 1.0001f));
  // The tolerance grows with the values: half a unit passes at a million, while 0.0001 is too much
  // at 1.
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
  EXPECT_TRUE(Mathf::Approximately(0.f, 0.f));
}

TEST(ColorTest, HexFormsConvertBothWays) {
  bool ok = false;
  Color c = Color::FromHex("#FF8000", &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(c, (Color{1, 128 / 255.f, 0, 1}));
  // Eight digits add alpha at the end, here 0x40 = 64, and lower case is accepted.
  EXPECT_EQ(Color::FromHex("#ff800040", &ok), (Color{1, 128 / 255.f, 0, 64 / 255.f}));
  EXPECT_TRUE(ok);
  EXPECT_EQ(c.ToHex(), "#FF8000FF");

  for (const char* bad : {"", "#", "FF8000", "#FF800", "#FF80000", "#GG8000", "#FF8000FF00", "#ff 000"}) {
    // Set to true before each parse, so the check proves that a failure writes false and does not
    // merely leave the flag alone.
    ok = true;
    EXPECT_EQ(Color::FromHex(bad, &ok), Color::Black()) << bad;
    EXPECT_FALSE(ok) << bad;
  }
  // Every byte survives a trip through a colour.
  for (int v = 0; v < 256; ++v) {
    const char digits[] = "0123456789ABCDEF";
    // The byte is placed in red and alpha; 171, for example, gives #AB0000AB.
    std::string hex =
        std::string("#") + digits[v >> 4] + digits[v & 15] + "0000" + digits[v >> 4] + digits[v & 15];
    EXPECT_EQ(Color::FromHex(hex).ToHex(), hex);
  }
  // Out-of-range channels are clamped; NaN reads as 0 rather than breaking the text.
  EXPECT_EQ((Color{1.5f, -1, 0.5f, std::numeric_limits<float>::quiet_NaN()}).ToHex(), "#FF008000");
}

TEST(ColorTest, LerpClampsAndEqualityIsChannelDistance) {
  EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.5f), (Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(Color::Lerp(Color::Red(), Color::Blue(), 4), Color::Blue());
  EXPECT_EQ(Color::Lerp(Color::Red(), Color::Clear(), -4), Color::Red());
  EXPECT_TRUE((Color{0.5f, 0.5f, 0.5f, 1}) == (Color{0.500009f, 0.5f, 0.5f, 1}));
  EXPECT_FALSE((Color{0.5f, 0.5f, 0.5f, 1}) == (Color{0.50002f, 0.5f, 0.5f, 1}));
}

TEST(FloatTextTest, ShortestTextReadsBackExactly) {
  EXPECT_EQ((Vector3{1.5f, 2, -3}).ToString(), "(1.5, 2, -3)");
  EXPECT_EQ((Vector2{0.1f, -0.f}).ToString(), "(0.1, -0)");
  EXPECT_EQ(Quaternion::Identity().ToString(), "(0, 0, 0, 1)");
  EXPECT_EQ(Color::Red().ToString(), "(1, 0, 0, 1)");
  Random random(9);
  for (int i = 0; i < 1000; ++i) {
    // Scaling by a random power of two reaches tiny and huge magnitudes, subnormals included, that
    // a uniform range would hardly ever produce.
    float value = std::ldexp(random.Range(-1.f, 1.f), random.Range(-130, 128));
    std::string text;
    AppendFloat(text, value);
    float back = 0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(result.ec, std::errc()) << text;
    // The comparison is exact: the text must hold enough digits to restore the very same float.
    EXPECT_EQ(back, value) << text;
  }
}

}  // namespace
}  // namespace tamo::engine
