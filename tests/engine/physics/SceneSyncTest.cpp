#include <gtest/gtest.h>

#include <functional>

#include "tests/engine/physics/SceneFixture.h"

namespace tamo::engine::test {
namespace {

using SceneSyncTest = PhysicsSceneTest;

TEST_F(SceneSyncTest, TransformsFollowDynamicBodies) {
  SceneObject* ball = Character("Ball", {0, 0.5f, 0});
  Body(ball).fixedRotation = false;
  Body(ball).SetEnabled(false);  // fields are read on entering the world
  Body(ball).SetEnabled(true);
  Body(ball).SetVelocity({2, 0, 1});
  World().SetAngularVelocity(Body(ball).PhysicsBody(), Mathf::PI / 2);  // a quarter turn a second
  Frames(60);
  const Vector3 at = ball->GetTransform().Position();
  EXPECT_NEAR(at.x, 2, 1e-3f);
  EXPECT_NEAR(at.z, 1, 1e-3f);
  EXPECT_FLOAT_EQ(at.y, 0.5f);  // height is the scene's own
  // Counter-clockwise seen from above is a turn to the left: yaw -90.
  EXPECT_NEAR(Quaternion::Angle(ball->GetTransform().Rotation(), Quaternion::Euler(0, -90, 0)), 0, 0.1f);
  EXPECT_NEAR(Body(ball).Velocity().x, 2, 1e-4f);
}

TEST_F(SceneSyncTest, KinematicAndStaticBodiesFollowTheirTransforms) {
  SceneObject* pusher = Character("Pusher", {0, 0, 0});
  Body(pusher).SetEnabled(false);
  Body(pusher).isKinematic = true;
  Body(pusher).SetEnabled(true);
  SceneObject* ball = Character("Ball", {2, 0, 0});
  SceneObject* wall = Box("Wall", {0, 0, 10}, {1, 1, 1});

  for (int frame = 1; frame <= 60; ++frame) {
    pusher->GetTransform().SetPosition({3.0f * static_cast<float>(frame) / 60.0f, 0, 0});
    Frames(1);
  }
  EXPECT_NEAR(World().GetPosition(Body(pusher).PhysicsBody())->x, 3, 1e-3f);
  EXPECT_NEAR(pusher->GetTransform().Position().x, 3, 1e-3f);
  // Moved through the world, the kinematic body pushed the dynamic one and touched it.
  EXPECT_GT(ball->GetTransform().Position().x, 3.9f);
  EXPECT_EQ(Recorder(ball).Count("CollisionEnter"), 1);
  EXPECT_EQ(Recorder(pusher).First("CollisionEnter")->other.Get(), ball);

  wall->GetTransform().SetPosition({5, 0, 5});
  wall->GetTransform().SetEulerAngles({0, 45, 0});
  Frames(1);
  const BodyId wallBody = World().ColliderBody(Shape(wall).PhysicsCollider());
  EXPECT_NEAR(World().GetPosition(wallBody)->x, 5, 1e-5f);
  EXPECT_NEAR(*World().GetAngle(wallBody), -Mathf::PI / 4, 1e-4f);
  EXPECT_EQ(Physics::OverlapSphere({5, 0, 5}, 0.1f).size(), 1u);
}

struct HopCase {
  const char* name;
  std::function<void(SceneObject&, int frame)> hop;  // moves the enemy on, once a frame
};
void PrintTo(const HopCase& hop, std::ostream* out) { *out << hop.name; }

class HopThroughWall : public PhysicsSceneTest, public ::testing::WithParamInterface<HopCase> {};

TEST_P(HopThroughWall, HoppingEnemyStopsAtTheWall) {
  SceneObject* wall = Box("Wall", {1.2f, 0, 0}, {0.1f, 1, 6});
  SceneObject* enemy = Character("Box", {0, 0, 0}, "Enemy", 0.2f);
  for (int frame = 0; frame < 40; ++frame) {
    GetParam().hop(*enemy, frame);
    Frames(1);
  }
  // The wall's near face is at 1.15; the enemy's centre stays a radius short of it.
  EXPECT_LT(enemy->GetTransform().Position().x, 1.15f - 0.2f + 0.02f);
  ASSERT_GE(Recorder(enemy).Count("CollisionEnter"), 1);
  EXPECT_EQ(Recorder(enemy).First("CollisionEnter")->other.Get(), wall);
  EXPECT_EQ(Recorder(wall).First("CollisionEnter")->other.Get(), enemy);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HopThroughWall,
    ::testing::Values(
        // A navigation agent moving the transform 12 units a second.
        HopCase{"TransformMoves",
                [](SceneObject& e, int) { e.GetTransform().Translate({0.2f, 0, 0}); }},
        // One hop in a single frame that would land wholly beyond the wall.
        HopCase{"OneLongHop",
                [](SceneObject& e, int frame) {
                  if (frame == 5) e.GetTransform().Translate({1.8f, 0, 0});
                }},
        HopCase{"MovePosition",
                [](SceneObject& e, int) {
                  e.GetComponent<Rigidbody>()->MovePosition(e.GetTransform().Position() + Vector3{0.2f, 0, 0});
                }},
        HopCase{"Velocity", [](SceneObject& e, int) { e.GetComponent<Rigidbody>()->SetVelocity({30, 0, 0}); }}),
    [](const ::testing::TestParamInfo<HopCase>& param) { return std::string(param.param.name); });

TEST_F(SceneSyncTest, DestroyingAnObjectMidContactReachesNoDeadBehaviour) {
  SceneObject* volume = Box("Volume", {0, 0, 0}, {4, 1, 4}, true);
  SceneObject* player = Character("Player", {0, 0, 0});
  SceneObject* enemy = Character("Enemy", {0.9f, 0, 0});
  Frames(3);
  ASSERT_EQ(Recorder(volume).Count("TriggerEnter"), 2);
  ASSERT_EQ(Recorder(player).Count("CollisionEnter"), 1);

  Ref<ContactRecorder> enemyRecorder = enemy->GetComponent<ContactRecorder>();
  runtime.Destroy(enemy);
  Frames(3);
  EXPECT_FALSE(enemyRecorder);
  // The other sides cannot be told what they touched any more: no exit, no crash.
  EXPECT_EQ(Recorder(player).Count("CollisionExit"), 0);
  EXPECT_EQ(Recorder(volume).Count("TriggerExit"), 0);

  // A collider switched off still exists, so both sides hear the overlap end.
  Shape(player).SetEnabled(false);
  Frames(1);
  EXPECT_EQ(Recorder(volume).Count("TriggerExit"), 1);
  EXPECT_EQ(Recorder(player).Count("TriggerExit"), 1);
}

// Destroys what it touches, from inside the contact hook.
class Crusher : public Behaviour {
 public:
  int hits = 0;
  void OnCollisionEnter(const Collision& c) override {
    ++hits;
    runtime().Destroy(c.otherObject);
    c.otherObject->SetActive(false);  // and at once
  }
};

TEST_F(SceneSyncTest, HandlersMayDestroyAndSwitchOffTheOtherSide) {
  SceneObject* crusher = Character("Crusher", {0, 0, 0});
  crusher->AddComponent<Crusher>();
  SceneObject* left = Character("Left", {-0.9f, 0, 0});
  SceneObject* right = Character("Right", {0.9f, 0, 0});
  Ref<ContactRecorder> leftRecorder = left->GetComponent<ContactRecorder>();
  Ref<ContactRecorder> rightRecorder = right->GetComponent<ContactRecorder>();
  Frames(4);
  EXPECT_EQ(crusher->GetComponent<Crusher>()->hits, 2);
  EXPECT_FALSE(leftRecorder);
  EXPECT_FALSE(rightRecorder);
  EXPECT_EQ(Recorder(crusher).Count("CollisionEnter"), 2);
  EXPECT_EQ(log.Count(LogType::Exception), 0u);
}

TEST_F(SceneSyncTest, CollidersOfADisabledBodyStandStill) {
  SceneObject* ball = Character("Ball", {0, 0, 0});
  const auto typeOf = [&] {
    return World().GetBodyType(World().ColliderBody(Shape(ball).PhysicsCollider()));
  };
  EXPECT_EQ(typeOf(), BodyType::Dynamic);
  EXPECT_EQ(Body(ball).AttachedColliders(), std::vector<Collider*>{&Shape(ball)});
  Body(ball).SetVelocity({3, 0, 0});
  Body(ball).SetEnabled(false);
  EXPECT_EQ(typeOf(), BodyType::Static);
  EXPECT_EQ(Shape(ball).AttachedRigidbody(), nullptr);
  Frames(10);
  EXPECT_FLOAT_EQ(ball->GetTransform().Position().x, 0);
  Body(ball).SetEnabled(true);  // back with the velocity it left with
  EXPECT_EQ(typeOf(), BodyType::Dynamic);
  Frames(10);
  EXPECT_NEAR(ball->GetTransform().Position().x, 0.5f, 1e-3f);
}

// Where a ball ends after bouncing off a wall and an enemy, for a way of slicing a second.
Vector3 RunScenario(int frames, double step) {
  Runtime runtime;
  Runtime::Scope scope(runtime);
  SceneObject* wall = runtime.CreateObject("Wall");
  wall->GetTransform().SetPosition({4, 0, 0});
  wall->AddComponent<BoxCollider>()->size = {0.5f, 1, 8};
  SceneObject* enemy = runtime.CreateObject("Enemy");
  enemy->GetTransform().SetPosition({2, 0, 0.6f});
  enemy->AddComponent<Rigidbody>()->linearDamping = 2;
  enemy->AddComponent<SphereCollider>();
  SceneObject* ball = runtime.CreateObject("Ball");
  auto* body = ball->AddComponent<Rigidbody>();
  ball->AddComponent<SphereCollider>()->radius = 0.3f;
  body->SetVelocity({5, 0, 0.5f});
  runtime.StepFrames(frames, step);
  return ball->GetTransform().Position();
}

TEST(SceneFixedStepTest, SameResultWhateverTheFrameRate) {
  const Vector3 fine = RunScenario(60, 1.0 / 60);
  const Vector3 coarse = RunScenario(30, 1.0 / 30);
  EXPECT_NEAR(fine.x, coarse.x, 1e-4f);
  EXPECT_NEAR(fine.z, coarse.z, 1e-4f);
  EXPECT_LT(fine.x, 3.8f);  // it did meet something on the way
}

TEST_F(SceneSyncTest, LongFramesStepAtMostTheSubStepBound) {
  SceneObject* ball = Character("Ball", {0, 0, 0});
  PhysicsScene::Of(runtime).SetMaxSubSteps(4);
  Body(ball).SetVelocity({6, 0, 0});
  Frames(1, 0.25);  // fifteen steps' worth
  EXPECT_NEAR(ball->GetTransform().Position().x, 6.0f * 4 / 60, 1e-4f);
  Frames(2, 1.0 / 120);  // half steps carry over: one step in two frames
  EXPECT_NEAR(ball->GetTransform().Position().x, 6.0f * 5 / 60, 1e-4f);
  EXPECT_FALSE(PhysicsScene::Of(runtime).SetFixedStep(0));
}

}  // namespace
}  // namespace tamo::engine::test
