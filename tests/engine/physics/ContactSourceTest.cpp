// Contact sources: events from outside Box2D merged into the world's list.
#include <gtest/gtest.h>

#include <stdexcept>

#include "PhysicsTestWorld.h"

namespace tamo::engine::test {
namespace {

// Stands in for the projectile path: each step it looks for colliders around a point with
// the world's own query and reports a trigger contact against each.
class ScriptedSource final : public ContactSource {
 public:
  void StepContacts(PhysicsWorld& world, float dt, std::vector<ContactEvent>& out) override {
    ++steps;
    lastDt = dt;
    nestedStepAccepted = nestedStepAccepted || world.Step(dt);
    for (ColliderId hit : world.OverlapCircle(probe, 0.5f)) {
      ContactEvent e;
      e.kind = ContactKind::Trigger;
      e.a.colliderUserId = 500;  // the projectile: no world collider
      e.b.collider = hit;
      e.b.colliderUserId = world.ColliderUserId(hit);
      out.push_back(e);
    }
    if (removeSelf) world.RemoveContactSource(this);
  }

  Vector2 probe;
  int steps = 0;
  float lastDt = 0;
  bool nestedStepAccepted = false;
  bool removeSelf = false;
};

TEST(ContactSources, EventsFollowTheWorldsOwnInRegistrationOrder) {
  PhysicsWorld world;
  ColliderId player, enemy;
  const BodyId mover = AddCharacter(world, {2.05f, 0}, 0.5f, kPlayer, 1, &player);
  AddCharacter(world, {3, 0}, 0.5f, kEnemy, 2, &enemy);  // overlapping already: begins in step one
  ScriptedSource first, second;
  first.probe = {3.5f, 0};
  second.probe = {1.5f, 0};
  ASSERT_TRUE(world.AddContactSource(&first));
  ASSERT_TRUE(world.AddContactSource(&second));
  EXPECT_FALSE(world.AddContactSource(&first));
  EXPECT_FALSE(world.AddContactSource(nullptr));

  world.SetVelocity(mover, {0, 0});
  ASSERT_TRUE(world.Step(kStep));
  const auto events = world.DrainContacts();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_TRUE(events[0].Involves(player) && events[0].Involves(enemy));  // the world's own first
  EXPECT_EQ(events[1].b.collider, enemy);                                // then the first source
  EXPECT_EQ(events[1].b.colliderUserId, 2u);
  EXPECT_FALSE(events[1].a.collider);
  EXPECT_EQ(events[2].b.collider, player);  // then the second
  EXPECT_EQ(first.steps, 1);
  EXPECT_FLOAT_EQ(first.lastDt, kStep);
  EXPECT_FALSE(first.nestedStepAccepted);  // no step inside a step
}

TEST(ContactSources, RemovedSourcesAreNoLongerAsked) {
  PhysicsWorld world;
  ScriptedSource stays, leaves;
  leaves.removeSelf = true;
  world.AddContactSource(&leaves);
  world.AddContactSource(&stays);
  world.Step(kStep);
  world.Step(kStep);
  EXPECT_EQ(leaves.steps, 1);
  EXPECT_EQ(stays.steps, 2);
  EXPECT_TRUE(world.RemoveContactSource(&stays));
  EXPECT_FALSE(world.RemoveContactSource(&stays));
  world.Step(kStep);
  EXPECT_EQ(stays.steps, 2);
}

TEST(ContactSources, AThrowingSourceLeavesTheWorldSteppable) {
  struct Throwing final : ContactSource {
    void StepContacts(PhysicsWorld&, float, std::vector<ContactEvent>&) override {
      throw std::runtime_error("x");
    }
  } throwing;
  PhysicsWorld world;
  world.AddContactSource(&throwing);
  EXPECT_THROW(world.Step(kStep), std::runtime_error);
  world.RemoveContactSource(&throwing);
  EXPECT_TRUE(world.Step(kStep));
}

}  // namespace
}  // namespace tamo::engine::test
