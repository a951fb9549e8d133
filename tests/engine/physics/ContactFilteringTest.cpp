// Trigger flags, ignored pairs and the layer matrix.
#include <gtest/gtest.h>

#include "PhysicsTestWorld.h"

namespace tamo::engine::test {
namespace {

// Two characters run into each other; returns their events and where the mover ended.
struct Approach {
  // Holds the events of all pairs in the run, so tests narrow them with Between before counting.
  std::vector<SteppedEvent> events;
  float moverX = 0;
  // Means something only when the caller gave Collide a stander.
  float standerX = 0;
};

// The velocity is set again for every step, so a hit that slows the mover does not end its drive.
// At 5 units a second, the default 90 steps carry it up to 7.5 units. The stander is never driven;
// it moves only if pushed.
Approach Collide(PhysicsWorld& world, BodyId mover, int steps = 90, BodyId stander = {}) {
  Approach result;
  result.events = StepWorld(world, steps, [&](int) { world.SetVelocity(mover, {5, 0}); });
  // The mover must be a live body, since its optional is dereferenced unchecked.
  result.moverX = world.GetPosition(mover)->x;
  // The default stander id names no body, so its position is empty and a default Vector2 takes its
  // place.
  result.standerX = world.GetPosition(stander).value_or(Vector2{}).x;
  return result;
}

TEST(ContactFiltering, TriggerWhenEitherSideIsATrigger) {
  struct Case {
    bool moverTrigger;
    bool standerTrigger;
    ContactKind kind;
  };
  for (const Case& c : {Case{false, false, ContactKind::Collision}, Case{true, false, ContactKind::Trigger},
                        Case{false, true, ContactKind::Trigger}, Case{true, true, ContactKind::Trigger}}) {
    SCOPED_TRACE(::testing::Message() << c.moverTrigger << c.standerTrigger);
    PhysicsWorld world;
    ColliderId moverCollider, standerCollider;
    const BodyId mover = AddCharacter(world, {0, 0}, 0.5f, kPlayer, 1, &moverCollider);
    const BodyId stander = AddCharacter(world, {3, 0}, 0.5f, kEnemy, 2, &standerCollider);
    // Rebuild the colliders with the case's trigger flags.
    for (ColliderId* id : {&moverCollider, &standerCollider}) {
      // The body has to be read first: once the collider is destroyed, its id no longer leads to
      // one.
      const BodyId body = world.ColliderBody(*id);
      world.DestroyCollider(*id);
      // Only the shape and trigger flag are set, so the rebuilt colliders lose the tag and user id
      // that AddCharacter gave them. Between finds them by id, which is enough here.
      ColliderDef def;
      def.shape = ShapeType::Circle;
      // The address tells which side is being rebuilt. Storing the new id through the same pointer
      // keeps moverCollider and standerCollider current for the checks below.
      def.isTrigger = id == &moverCollider ? c.moverTrigger : c.standerTrigger;
      *id = world.AddCollider(body, def);
    }
    // Anything the rebuild queued is dropped, so the counts below come from the run alone.
    world.ClearContacts();

    const Approach run = Collide(world, mover, 90, stander);
    const auto events = Between(run.events, moverCollider, standerCollider);
    // A trigger gives a begin and an end, as the mover has the reach to leave the far side. A
    // collision gives only its begin, because the mover is still pressing when the run stops.
    ASSERT_EQ(events.size(), c.kind == ContactKind::Trigger ? 2u : 1u);  // a trigger is passed through
    for (const SteppedEvent& e : events) EXPECT_EQ(e.event.kind, c.kind);
    if (c.kind == ContactKind::Trigger) {
      EXPECT_GT(run.moverX, run.standerX + 1);  // passed through
    } else {
      EXPECT_GT(run.standerX - run.moverX, 0.95f);  // pushed it along, never overlapped it
    }
  }
}

TEST(ContactFiltering, IgnoredPairNeverTouchesButOthersStill) {
  PhysicsWorld world;
  ColliderId player, enemy;
  const BodyId mover = AddCharacter(world, {0, 0}, 0.5f, kPlayer, 1, &player);
  AddCharacter(world, {3, 0}, 0.5f, kEnemy, 2, &enemy);
  // The near face is at 8 - 0.5 = 7.5, so a circle of radius 0.5 stops with its centre at 7.0.
  const ColliderId wall = AddStaticBox(world, {8, 0}, {0.5f, 2}, kWall, 3);
  ASSERT_TRUE(world.IgnoreCollision(player, enemy));
  // Asked with the ids swapped: the pair has no order.
  EXPECT_TRUE(world.IsCollisionIgnored(enemy, player));

  // 150 steps give up to 12.5 units of travel, so only the wall can hold the mover near 7.
  const Approach run = Collide(world, mover, 150);
  EXPECT_TRUE(Between(run.events, player, enemy).empty());
  ASSERT_EQ(Between(run.events, player, wall).size(), 1u);
  EXPECT_NEAR(run.moverX, 7.0f, 0.05f);  // through the enemy, stopped by the wall
}

TEST(ContactFiltering, IgnoringATouchingPairEndsItsContact) {
  PhysicsWorld world;
  ColliderId player, enemy;
  const BodyId mover = AddCharacter(world, {0, 0}, 0.5f, kPlayer, 1, &player);
  const BodyId stander = AddCharacter(world, {3, 0}, 0.5f, kEnemy, 2, &enemy);
  const auto hold = [&](int) {
    world.SetVelocity(mover, {5, 0});
    world.SetVelocity(stander, {-5, 0});  // pushing back: the contact persists
  };
  // The gap between the edges is 3 - 1 = 2 and closes at 10 units a second, so they meet after
  // about 12 of the 60 steps and stay pressed together.
  auto events = Between(StepWorld(world, 60, hold), player, enemy);
  ASSERT_EQ(events.size(), 1u);
  ASSERT_EQ(events[0].event.phase, ContactPhase::Begin);

  ASSERT_TRUE(world.IgnoreCollision(player, enemy));
  EXPECT_TRUE(world.Contacts().empty());  // the end comes with the next step
  events = Between(StepWorld(world, 1, hold), player, enemy);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event.phase, ContactPhase::End);
  // Both colliders still exist and are enabled, so this end is not marked as a removal.
  EXPECT_FALSE(events[0].event.removed);
  EXPECT_TRUE(Between(StepWorld(world, 30, hold), player, enemy).empty());  // now they pass each other
  EXPECT_GT(world.GetPosition(mover)->x, world.GetPosition(stander)->x);

  // Un-ignored while overlapping: the contact begins again and pushes them apart.
  world.SetPosition(mover, {0, 0});
  // The centres are 0.5 apart while the radii add up to 1, so the pair overlaps before any step is
  // taken.
  world.SetPosition(stander, {0.5f, 0});
  ASSERT_TRUE(world.IgnoreCollision(player, enemy, false));
  events = Between(StepWorld(world, 2, [](int) {}), player, enemy);
  // Only the first event is fixed; the pair may already part again within the two steps.
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].event.phase, ContactPhase::Begin);
}

TEST(ContactFiltering, IgnoreCollisionRefusesNonsense) {
  PhysicsWorld world;
  ColliderId a, b;
  AddCharacter(world, {0, 0}, 0.5f, kPlayer, 1, &a);
  AddCharacter(world, {3, 0}, 0.5f, kEnemy, 2, &b);
  EXPECT_FALSE(world.IgnoreCollision(a, a));
  EXPECT_FALSE(world.IgnoreCollision(a, ColliderId{}));
  // The right slot with another generation is still a different id, so matching on the index alone
  // would wrongly accept it.
  EXPECT_FALSE(world.IgnoreCollision(a, ColliderId{b.index, b.generation + 1}));
  EXPECT_TRUE(world.IgnoreCollision(a, b));
  EXPECT_TRUE(world.IgnoreCollision(a, b));  // twice is still ignored once
  // One call undoes both ignores above, in either order of ids: the pair is a flag, not a count.
  EXPECT_TRUE(world.IgnoreCollision(b, a, false));
  EXPECT_FALSE(world.IsCollisionIgnored(a, b));
}

TEST(ContactFiltering, LayerMatrixDecidesWhichLayersTouch) {
  PhysicsWorld world;
  // Layers run from 0 to 31, and a pair touches until it is switched off.
  EXPECT_TRUE(world.LayersCollide(0, 31));
  ASSERT_TRUE(world.SetLayerCollision(1, 2, false));
  EXPECT_FALSE(world.LayersCollide(2, 1));  // symmetric
  EXPECT_TRUE(world.LayersCollide(1, 1));
  EXPECT_TRUE(world.LayersCollide(1, 3));
  EXPECT_FALSE(world.SetLayerCollision(1, 32, false));
  EXPECT_FALSE(world.SetLayerCollision(-1, 0, false));
  // Asking about a layer outside the range answers false, like a pair that is switched off.
  EXPECT_FALSE(world.LayersCollide(0, 32));

  ColliderId onOne, onTwo;
  const BodyId mover = AddCharacter(world, {0, 0}, 0.5f, kPlayer, 1, &onOne, 1);
  AddCharacter(world, {3, 0}, 0.5f, kEnemy, 2, &onTwo, 2);
  const ColliderId wallOnThree = AddStaticBox(world, {8, 0}, {0.5f, 2}, kWall, 3, false, 0, 3);
  // The mover passes the enemy and is left pressing on the wall near x = 7. The next part needs
  // that contact still open.
  const Approach run = Collide(world, mover, 150);
  EXPECT_TRUE(Between(run.events, onOne, onTwo).empty());
  EXPECT_EQ(Between(run.events, onOne, wallOnThree).size(), 1u);

  // Switching a pair of layers off while their colliders touch ends the contact.
  ASSERT_TRUE(world.SetLayerCollision(1, 3, false));
  const auto after = Between(StepWorld(world, 30,
                                       [&](int) {
                                         world.SetVelocity(mover, {5, 0});
                                       }),
                             onOne, wallOnThree);
  // Just the end: with the pair off, the mover crosses the wall without a second begin.
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].event.phase, ContactPhase::End);
  EXPECT_GT(world.GetPosition(mover)->x, 8.0f);

  // Moving a collider to another layer refilters it too.
  ASSERT_TRUE(world.SetColliderLayer(onOne, 0));
  EXPECT_EQ(world.GetCollider(onOne)->layer, 0);
  EXPECT_FALSE(world.SetColliderLayer(onOne, 40));
}

}  // namespace
}  // namespace tamo::engine::test
