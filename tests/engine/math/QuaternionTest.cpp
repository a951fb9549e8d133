#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Random.h"
#include "engine/math/Quaternion.h"

namespace tamo::engine {
namespace {

// Tighter than ==, which accepts about 0.1 degree.
void ExpectSameRotation(Quaternion a, Quaternion b, float degrees = 0.01f) {
  EXPECT_LT(Quaternion::Angle(a, b), degrees) << a.ToString() << " vs " << b.ToString();
}

TEST(QuaternionTest, EulerFollowsTheEngineConvention) {
  // Left-handed, y up: a positive turn about Up takes Forward to Right.
  EXPECT_EQ(Quaternion::Euler(0, 90, 0) * Vector3::Forward(), Vector3::Right());
  EXPECT_EQ(Quaternion::Euler(0, -90, 0) * Vector3::Forward(), Vector3::Left());
  // A positive turn about Right tips Forward down; one about Forward turns Right up.
  EXPECT_EQ(Quaternion::Euler(90, 0, 0) * Vector3::Forward(), Vector3::Down());
  EXPECT_EQ(Quaternion::Euler(0, 0, 90) * Vector3::Right(), Vector3::Up());
  EXPECT_EQ(Quaternion::Euler(0, 0, 0), Quaternion::Identity());

  // z first, then x, then y.
  Random random(3);
  for (int i = 0; i < 50; ++i) {
    float x = random.Range(-180.f, 180.f), y = random.Range(-180.f, 180.f), z = random.Range(-180.f, 180.f);
    Vector3 v{0.3f, -0.5f, 0.8f};
    EXPECT_EQ(Quaternion::Euler(x, y, z) * v,
              Quaternion::Euler(0, y, 0) * (Quaternion::Euler(x, 0, 0) * (Quaternion::Euler(0, 0, z) * v)));
  }
}

TEST(QuaternionTest, EulerAnglesComeBackInRangeAndRebuildTheRotation) {
  Random random(11);
  for (int i = 0; i < 500; ++i) {
    Vector3 angles{random.Range(-89.f, 89.f), random.Range(-720.f, 720.f), random.Range(-720.f, 720.f)};
    Quaternion q = Quaternion::Euler(angles);
    Vector3 read = q.EulerAngles();
    for (float a : {read.x, read.y, read.z}) {
      EXPECT_GE(a, 0.f);
      EXPECT_LT(a, 360.f);
    }
    ExpectSameRotation(Quaternion::Euler(read), q);
    // Away from straight up or down the angles themselves come back, modulo 360.
    EXPECT_NEAR(Mathf::DeltaAngle(read.x, angles.x), 0, 0.01f);
    EXPECT_NEAR(Mathf::DeltaAngle(read.y, angles.y), 0, 0.01f);
    EXPECT_NEAR(Mathf::DeltaAngle(read.z, angles.z), 0, 0.01f);
  }
  // Straight up and down: the angles differ, the rotation does not.
  for (Vector3 angles : {Vector3{90, 30, 20}, Vector3{-90, 10, 45}, Vector3{270, 0, 0}}) {
    Quaternion q = Quaternion::Euler(angles);
    ExpectSameRotation(Quaternion::Euler(q.EulerAngles()), q);
  }
  EXPECT_EQ(Quaternion::Euler(0, 270, 0).EulerAngles(), (Vector3{0, 270, 0}));
  EXPECT_EQ(Quaternion::Euler(-10, 0, 0).EulerAngles(), (Vector3{350, 0, 0}));
}

TEST(QuaternionTest, LookRotationFacesForwardWithUpAsCloseAsItCan) {
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Forward()), Quaternion::Identity());
  ExpectSameRotation(Quaternion::LookRotation(Vector3::Right()), Quaternion::Euler(0, 90, 0));
  ExpectSameRotation(Quaternion::LookRotation(Vector3::Back()), Quaternion::Euler(0, 180, 0));

  Random random(5);
  for (int i = 0; i < 100; ++i) {
    Vector3 forward{random.Range(-5.f, 5.f), random.Range(-5.f, 5.f), random.Range(-5.f, 5.f)};
    Vector3 up{random.Range(-1.f, 1.f), random.Range(-1.f, 1.f), random.Range(-1.f, 1.f)};
    if (Vector3::Angle(forward, up) < 5 || Vector3::Angle(forward, up) > 175) continue;
    Quaternion q = Quaternion::LookRotation(forward, up);
    EXPECT_EQ(q * Vector3::Forward(), forward.Normalized());
    Vector3 newUp = q * Vector3::Up();
    // Up is at right angles to forward, in the plane of forward and the wanted up, on its side.
    EXPECT_NEAR(Vector3::Dot(newUp, forward.Normalized()), 0, 1e-5f);
    EXPECT_NEAR(Vector3::Dot(newUp, Vector3::Cross(forward, up).Normalized()), 0, 1e-5f);
    EXPECT_GT(Vector3::Dot(newUp, up), 0);
  }
  // Degenerate inputs still give a rotation that faces forward where there is one.
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
  EXPECT_EQ(Quaternion::LookRotation(Vector3::Up(), Vector3::Up()) * Vector3::Forward(), Vector3::Up());
  EXPECT_EQ(Quaternion::LookRotation(Vector3{0, 0, 2}, Vector3::Zero()) * Vector3::Forward(),
            Vector3::Forward());
}

TEST(QuaternionTest, AngleMeasuresSmallAndLargeTurns) {
  for (float degrees : {0.f, 0.05f, 0.1f, 1.f, 45.f, 90.f, 179.f, 180.f}) {
    Quaternion q = Quaternion::AngleAxis(degrees, Vector3{1, 2, 3});
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), q), degrees, 1e-3f) << degrees;
  }
  // Past 180 degrees the shorter way round counts; q and -q are the same rotation.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), Quaternion::AngleAxis(270, Vector3::Up())), 90,
              1e-3f);
  Quaternion q = Quaternion::Euler(10, 20, 30);
  EXPECT_EQ(Quaternion::Angle(q, Quaternion{-q.x, -q.y, -q.z, -q.w}), 0.f);
  EXPECT_EQ(q, (Quaternion{-q.x, -q.y, -q.z, -q.w}));
}

TEST(QuaternionTest, SlerpAndLerpFollowTheShorterArcAndClamp) {
  Quaternion a = Quaternion::Euler(0, 10, 0);
  Quaternion b = Quaternion::Euler(0, 70, 0);
  Quaternion negB{-b.x, -b.y, -b.z, -b.w};
  ExpectSameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::Euler(0, 40, 0));
  ExpectSameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::Euler(0, 25, 0));
  ExpectSameRotation(Quaternion::Slerp(a, negB, 0.5f), Quaternion::Euler(0, 40, 0));
  ExpectSameRotation(Quaternion::Slerp(a, b, -1), a);
  ExpectSameRotation(Quaternion::Slerp(a, b, 2), b);
  ExpectSameRotation(Quaternion::SlerpUnclamped(a, b, 2), Quaternion::Euler(0, 130, 0));
  ExpectSameRotation(Quaternion::SlerpUnclamped(a, b, -0.5f), Quaternion::Euler(0, -20, 0));
  // Nearly equal rotations take the straight blend without dividing by a vanishing sine.
  Quaternion near = Quaternion::Euler(0, 10.5f, 0);
  ExpectSameRotation(Quaternion::Slerp(a, near, 0.5f), Quaternion::Euler(0, 10.25f, 0));

  // Lerp is normalised and ends where Slerp does; midway between two equal-angle ends it agrees too.
  ExpectSameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::Euler(0, 40, 0));
  ExpectSameRotation(Quaternion::Lerp(a, negB, 1), b);
  ExpectSameRotation(Quaternion::Lerp(a, b, 3), b);
  ExpectSameRotation(Quaternion::Lerp(a, b, -3), a);
  Quaternion l = Quaternion::Lerp(a, b, 0.3f);
  EXPECT_NEAR(Quaternion::Dot(l, l), 1, 1e-6f);
}

TEST(QuaternionTest, RotateTowardsStepsWithoutOvershooting) {
  Quaternion from = Quaternion::Identity();
  Quaternion to = Quaternion::Euler(0, 90, 0);
  ExpectSameRotation(Quaternion::RotateTowards(from, to, 30), Quaternion::Euler(0, 30, 0));
  ExpectSameRotation(Quaternion::RotateTowards(from, to, 200), to);
  // Small steps are not swallowed.
  EXPECT_NEAR(Quaternion::Angle(from, Quaternion::RotateTowards(from, to, 0.05f)), 0.05f, 1e-3f);
}

TEST(QuaternionTest, InverseUndoesAndFromToTurnsOneDirectionIntoAnother) {
  Quaternion q = Quaternion::Euler(30, 60, 90);
  ExpectSameRotation(Quaternion::Inverse(q) * q, Quaternion::Identity());
  Vector3 v{1, 2, 3};
  EXPECT_EQ(Quaternion::Inverse(q) * (q * v), v);
  EXPECT_EQ(Quaternion::Normalize({0, 0, 0, 0}), Quaternion::Identity());

  const Vector3 pairs[][2] = {{Vector3::Forward(), Vector3::Right()},
                              {Vector3{1, 2, 3}, Vector3{-3, 0.5f, 2}},
                              {Vector3::Forward(), Vector3::Back()},
                              {Vector3::Right(), Vector3::Left()},
                              {Vector3::Up(), Vector3::Up()}};
  for (const auto& [from, to] : pairs) {
    Quaternion r = Quaternion::FromToRotation(from, to);
    EXPECT_EQ(r * from.Normalized(), to.Normalized()) << from.ToString() << " -> " << to.ToString();
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), r), Vector3::Angle(from, to), 1e-3f);
  }
}

}  // namespace
}  // namespace tamo::engine
