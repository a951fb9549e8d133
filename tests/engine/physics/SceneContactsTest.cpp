/*
 * Runs whole scenes of objects frame by frame and checks that what happens in the 2D physics world
 * reaches their behaviours and the static Physics calls. Most tests place characters and boxes,
 * set a velocity, let some frames pass, then read the hooks that each object's recorder wrote
 * down. Others change layers, tags, enabled flags or components and look at the collider in the
 * world, or at the queries, to see that the change arrived. Positions are 3D, but movement and
 * queries work on the ground plane of x and z.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/SceneFixture.h"

namespace tamo::engine::test {
namespace {

using SceneContactsTest = PhysicsSceneTest;

TEST_F(SceneContactsTest, PlayerAndEnemyBothHearEnterThenExitBeforeTheFramesUpdate) {
  SceneObject* player = Character("Player", {0, 0, 0}, "Player");
  SceneObject* enemy = Character("Enemy", {3, 0, 0}, "Enemy");
  // Updates have to be recorded as well, or there would be nothing to compare the contact's place
  // in the frame with.
  Recorder(player).recordUpdates = true;
  Body(player).SetVelocity({4, 0, 0});
  Frames(40);

  for (SceneObject* self : {player, enemy}) {
    SceneObject* other = self == player ? enemy : player;
    const ContactRecorder::Call* enter = Recorder(self).First("CollisionEnter");
    ASSERT_NE(enter, nullptr) << self->Name();
    EXPECT_EQ(Recorder(self).Count("CollisionEnter"), 1) << self->Name();
    EXPECT_EQ(enter->other.Get(), other);
    EXPECT_EQ(enter->otherCollider.Get(), &Shape(other));
    EXPECT_EQ(enter->ownCollider.Get(), &Shape(self));
    ASSERT_TRUE(enter->hasPoint);
    // The normal points from the other side towards this one.
    const float towardsSelf = self->GetTransform().Position().x - other->GetTransform().Position().x;
    // The sign of towardsSelf flips between the two objects, and a correct normal flips with it,
    // so the product is positive for both. A normal pointing the wrong way would make it negative
    // for that side.
    EXPECT_GT(enter->normal.x * towardsSelf, 0.5f) << self->Name();
  }
  EXPECT_TRUE(enemy->GetComponent<ContactRecorder>()->First("CollisionEnter")->other->CompareTag("Player"));

  // Contacts of a frame arrive after its Start and before its Update.
  const auto& calls = Recorder(player).calls;
  const auto enter = std::find_if(calls.begin(), calls.end(), [](auto& c) { return c.hook == "CollisionEnter"; });
  const auto update = std::find_if(calls.begin(), calls.end(), [&](auto& c) {
    // Tied to the frame of the contact, because earlier frames have Updates of their own that
    // would precede it and fail the comparison.
    return c.hook == "Update" && c.frame == enter->frame;
  });
  ASSERT_NE(update, calls.end());
  EXPECT_LT(enter - calls.begin(), update - calls.begin());

  // Pulled apart, both hear the end.
  Body(player).SetVelocity({-6, 0, 0});
  Body(enemy).SetVelocity({6, 0, 0});
  Frames(10);
  EXPECT_EQ(Recorder(player).Count("CollisionExit"), 1);
  EXPECT_EQ(Recorder(enemy).Count("CollisionExit"), 1);
  EXPECT_EQ(Recorder(enemy).First("CollisionExit")->other.Get(), player);
}

TEST_F(SceneContactsTest, WalkingThroughATriggerVolumeTellsBothObjects) {
  SceneObject* volume = Box("MatchEnd", {3, 0, 0}, {1, 1, 4}, true, "MatchEndTrigger");
  SceneObject* player = Character("Player", {0, 0, 0}, "Player");
  // The volume covers x = 2.5 to 3.5, so the walk past 4 checked below takes the player in at one
  // side and out at the other.
  Body(player).SetVelocity({5, 0, 0});
  Frames(60);

  ASSERT_EQ(Recorder(player).Count("TriggerEnter"), 1);
  ASSERT_EQ(Recorder(volume).Count("TriggerEnter"), 1);
  EXPECT_TRUE(Recorder(player).First("TriggerEnter")->other->CompareTag("MatchEndTrigger"));
  EXPECT_EQ(Recorder(player).First("TriggerEnter")->otherCollider.Get(), &Shape(volume));
  EXPECT_EQ(Recorder(volume).First("TriggerEnter")->other.Get(), player);
  EXPECT_EQ(Recorder(player).Count("TriggerExit"), 1);
  EXPECT_EQ(Recorder(volume).Count("TriggerExit"), 1);
  EXPECT_GT(player->GetTransform().Position().x, 4.0f);  // triggers never push
  EXPECT_EQ(Recorder(player).Count("CollisionEnter"), 0);
}

TEST_F(SceneContactsTest, IgnoredPairPassesThroughUntilEitherLeavesTheWorld) {
  SceneObject* player = Character("Player", {0, 0, 0});
  SceneObject* enemy = Character("Enemy", {3, 0, 0});
  ASSERT_TRUE(Physics::IgnoreCollision(Shape(player), Shape(enemy)));
  // Asked with the two colliders swapped: ignoring belongs to the pair, not to the order it was
  // given in.
  EXPECT_TRUE(Physics::GetIgnoreCollision(Shape(enemy), Shape(player)));
  Body(player).SetVelocity({6, 0, 0});
  Frames(60);
  EXPECT_EQ(Recorder(player).Count("CollisionEnter"), 0);
  EXPECT_EQ(Recorder(enemy).Count("CollisionEnter"), 0);
  // The enemy stands at 3, so getting beyond 4 means the player went through it, not merely that
  // no hook was called.
  EXPECT_GT(player->GetTransform().Position().x, 4.0f);

  // Switching a collider off ends the ignoring, as for a pooled object used again.
  Shape(enemy).SetEnabled(false);
  Shape(enemy).SetEnabled(true);
  EXPECT_FALSE(Physics::GetIgnoreCollision(Shape(player), Shape(enemy)));
  // A collider not in the world cannot be ignored.
  Shape(enemy).SetEnabled(false);
  EXPECT_FALSE(Physics::IgnoreCollision(Shape(player), Shape(enemy)));
}

TEST_F(SceneContactsTest, IgnoringKeepsAcrossABodyChangeOfTheCollider) {
  SceneObject* wall = Box("Wall", {2, 0, 0}, {0.5f, 1, 4});
  SceneObject* ball = runtime.CreateObject("Ball");
  ball->AddComponent<SphereCollider>();
  // Ignored before the Rigidbody is added, so that the pair has to survive the collider's move
  // from one body to another.
  ASSERT_TRUE(Physics::IgnoreCollision(Shape(ball), Shape(wall)));
  auto* body = ball->AddComponent<Rigidbody>();  // the collider moves over to the new body
  body->SetVelocity({6, 0, 0});
  Frames(40);
  EXPECT_TRUE(Physics::GetIgnoreCollision(Shape(ball), Shape(wall)));
  // The wall is 0.5 thick around x = 2. At 6 units a second, 40 frames make 4 units, enough to end
  // beyond 3 only if nothing blocks the way.
  EXPECT_GT(ball->GetTransform().Position().x, 3.0f);
}

TEST_F(SceneContactsTest, LayerMatrixAndLayerChangesFollow) {
  SceneObject* player = Character("Player", {0, 0, 0});
  SceneObject* enemy = Character("Enemy", {3, 0, 0});
  ASSERT_TRUE(Physics::IgnoreLayerCollision(0, 3));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(3, 0));
  // Changed after the collider was made, so the new layer and tag have to be carried over to the
  // existing collider in the world.
  enemy->SetLayer(3);
  enemy->SetTag("Enemy");
  Body(player).SetVelocity({6, 0, 0});
  Frames(60);
  EXPECT_EQ(Recorder(player).Count("CollisionEnter"), 0);
  const auto info = World().GetCollider(Shape(enemy).PhysicsCollider());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->layer, 3);
  // The world stores tags as numbers, and the scene holds the mapping from names. The check
  // against zero makes sure that "Enemy" really was given a number.
  EXPECT_EQ(info->tag, PhysicsScene::Of(runtime).TagNumber("Enemy"));
  EXPECT_NE(info->tag, 0);

  // A layer the world has no room for is reported and leaves the collider as it was.
  enemy->SetLayer(40);
  Frames(1);
  EXPECT_EQ(log.Count("layer 40 of 'Enemy'"), 1u);
  EXPECT_EQ(World().GetCollider(Shape(enemy).PhysicsCollider())->layer, 3);
}

TEST_F(SceneContactsTest, OverlapSphereReturnsTheCollidersOnTheMaskedLayers) {
  SceneObject* near = Character("Near", {1, 0, 0});
  // Its near face is at z = 2, within the 2.2 radius although its centre at 2.5 is not: overlap
  // goes by shape, not by position.
  SceneObject* crate = Box("Crate", {0, 0, 2.5f}, {1, 1, 1});
  SceneObject* volume = Box("Volume", {-2, 0, 0}, {1, 1, 1}, true);
  SceneObject* far = Character("Far", {10, 0, 0});
  SceneObject* masked = Character("Masked", {0, 0, -1});
  masked->SetLayer(5);
  Frames(1);

  auto found = Physics::OverlapSphere({0, 0, 0}, 2.2f, ~static_cast<int>(LayerBit(5)));
  std::vector<Collider*> expected{&Shape(near), &Shape(crate), &Shape(volume)};
  // Both lists are sorted by address because only membership matters here, not the order in which
  // the query returns colliders.
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  // The default mask takes in layer 5, so the masked character joins the other three.
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 2.2f).size(), 4u);
  EXPECT_TRUE(Physics::OverlapSphere({10, 0, 0}, 0.4f).front() == &Shape(far));

  // Switched off, a collider leaves the world and the queries at once.
  const std::size_t before = World().ColliderCount();
  Shape(near).SetEnabled(false);
  near->GetComponent<Rigidbody>()->SetEnabled(false);
  crate->SetActive(false);
  // Two fewer: disabling a collider and deactivating its whole object both take it out of the
  // world. The volume and the masked character remain for the query below.
  EXPECT_EQ(World().ColliderCount(), before - 2);
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 2.2f).size(), 2u);
  crate->SetActive(true);
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 2.2f).size(), 3u);
}

TEST_F(SceneContactsTest, RaycastNamesTheFirstColliderHit) {
  Box("Near", {3, 0, 0}, {1, 1, 1});
  Box("Far", {6, 0, 0}, {1, 1, 1});
  Frames(1);
  // Starts at height 1, above the boxes, which reach up to 0.5, and still hits: height plays no
  // part in the query. The first box's near face is at 3 - 0.5 = 2.5.
  const auto hit = Physics::Raycast({0, 1, 0}, {1, 0, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->Owner().Name(), "Near");
  EXPECT_NEAR(hit->distance, 2.5f, 1e-3f);
  EXPECT_NEAR(hit->point.x, 2.5f, 1e-3f);
  EXPECT_NEAR(hit->normal.x, -1, 1e-3f);
  // The last argument limits the distance, and 2 ends short of the face at 2.5.
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, 2.0f));
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 1, 0}));  // straight up has no ground direction
}

}  // namespace
}  // namespace tamo::engine::test
