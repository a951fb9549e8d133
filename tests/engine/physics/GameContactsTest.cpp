// The contact pairs the game depends on, with the body types it uses for them.
#include <gtest/gtest.h>

#include "PhysicsTestWorld.h"

namespace tamo::engine::test {
namespace {

TEST(GameContacts, PlayerAndEnemyCollideThenSeparate) {
  PhysicsWorld world;
  ColliderId player, enemy;
  const BodyId playerBody = AddCharacter(world, {0, 0}, 0.5f, kPlayer, 11, &player);
  const BodyId enemyBody = AddCharacter(world, {3, 0}, 0.5f, kEnemy, 22, &enemy);

  // Walk into the enemy for a second, then away from it for a second.
  const auto events = Between(StepWorld(world, 120,
                                        [&](int i) {
                                          world.SetVelocity(playerBody, {i < 60 ? 5.0f : -5.0f, 0});
                                          world.SetVelocity(enemyBody, {0, 0});
                                        }),
                              player, enemy);

  ASSERT_EQ(events.size(), 2u);
  const ContactEvent& begin = events[0].event;
  EXPECT_EQ(begin.phase, ContactPhase::Begin);
  EXPECT_EQ(begin.kind, ContactKind::Collision);
  EXPECT_LT(events[0].step, 60);
  EXPECT_EQ(events[1].event.phase, ContactPhase::End);
  EXPECT_EQ(events[1].event.kind, ContactKind::Collision);
  EXPECT_GE(events[1].step, 60);
  EXPECT_FALSE(events[1].event.removed);

  const ContactSide& enemySide = begin.Other(player);
  const ContactSide& playerSide = begin.Other(enemy);
  EXPECT_EQ(enemySide.body, enemyBody);
  EXPECT_EQ(enemySide.tag, kEnemy);
  EXPECT_EQ(enemySide.colliderUserId, 22u);
  EXPECT_EQ(enemySide.bodyUserId, 22u);
  EXPECT_EQ(playerSide.tag, kPlayer);
  EXPECT_EQ(playerSide.colliderUserId, 11u);

  // The contact lies between the two and its normal points from side a to side b.
  ASSERT_TRUE(begin.hasPoint);
  EXPECT_GT(begin.point.x, 0.4f);
  EXPECT_LT(begin.point.x, 2.6f);
  const Vector2 aToB = *world.GetPosition(begin.b.body) - *world.GetPosition(begin.a.body);
  EXPECT_GT(Vector2::Dot(begin.normal, aToB), 0);
}

TEST(GameContacts, CharacterEntersAndLeavesStaticTrigger) {
  PhysicsWorld world;
  ColliderId player;
  const BodyId body = AddCharacter(world, {0, 0}, 0.5f, kPlayer, 11, &player);
  const ColliderId trigger = AddStaticBox(world, {5, 0}, {1, 1}, kMatchEndTrigger, 99, true);

  std::vector<float> xAtStep;
  const auto events = Between(StepWorld(world, 150,
                                        [&](int) {
                                          world.SetVelocity(body, {5, 0});
                                          xAtStep.push_back(world.GetPosition(body)->x);
                                        }),
                              player, trigger);

  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].event.phase, ContactPhase::Begin);
  EXPECT_EQ(events[1].event.phase, ContactPhase::End);
  for (const SteppedEvent& e : events) {
    EXPECT_EQ(e.event.kind, ContactKind::Trigger);
    EXPECT_FALSE(e.event.hasPoint);
    EXPECT_TRUE(e.event.Other(player).isTrigger);
    EXPECT_EQ(e.event.Other(player).tag, kMatchEndTrigger);
    EXPECT_FALSE(e.event.Other(trigger).isTrigger);
  }
  // Box2D judges a contact at the start of a step, from where the previous step left the
  // shapes: begin comes in the first step that starts with the circle reaching the volume
  // (x + r >= 4, less Box2D's 0.01 skin), end in the first that starts with it gone (x - r > 6).
  const auto begin = static_cast<std::size_t>(events[0].step);
  const auto end = static_cast<std::size_t>(events[1].step);
  EXPECT_GE(xAtStep[begin] + 0.5f, 3.99f - 1e-4f);
  EXPECT_LT(xAtStep[begin - 1] + 0.5f, 3.99f);
  EXPECT_GT(xAtStep[end] - 0.5f, 6.01f - 1e-4f);
  EXPECT_LE(xAtStep[end - 1] - 0.5f, 6.01f);
  EXPECT_GT(world.GetPosition(body)->x, 10.0f);
}

// A hopping enemy is driven by velocity straight at a wall: it touches the wall once and
// stays in front of it however fast the hop, since Box2D sweeps dynamic bodies against
// static ones.
TEST(GameContacts, HoppingEnemyStopsAtStaticWall) {
  for (float speed : {5.0f, 20.0f, 110.0f}) {
    SCOPED_TRACE(speed);
    PhysicsWorld world;
    ColliderId enemy;
    const BodyId body = AddCharacter(world, {0, 0}, 0.5f, kEnemy, 22, &enemy);
    const ColliderId wall = AddStaticBox(world, {6, 0}, {0.05f, 3}, kWall, 7);

    const auto events = Between(StepWorld(world, 120,
                                          [&](int) {
                                            world.SetVelocity(body, {speed, 0});
                                          }),
                                enemy, wall);

    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event.phase, ContactPhase::Begin);
    EXPECT_EQ(events[0].event.kind, ContactKind::Collision);
    EXPECT_EQ(events[0].event.Other(enemy).tag, kWall);
    EXPECT_LE(world.GetPosition(body)->x + 0.5f, 5.95f + 0.02f);  // Box2D's slop, no more
    EXPECT_GT(world.GetPosition(body)->x + 0.5f, 5.8f);
  }
}

// Box2D makes no contact unless one side is dynamic; the game's choice of body types must
// never rely on a kinematic character touching static walls or triggers.
TEST(GameContacts, KinematicCharacterTouchesOnlyDynamicBodies) {
  PhysicsWorld world;
  BodyDef def;
  def.type = BodyType::Kinematic;
  const BodyId kinematic = world.CreateBody(def);
  ColliderDef circle;
  circle.shape = ShapeType::Circle;
  const ColliderId mover = world.AddCollider(kinematic, circle);
  const ColliderId trigger = AddStaticBox(world, {2, 0}, {0.5f, 0.5f}, kMatchEndTrigger, 1, true);
  ColliderId dynamic;
  AddCharacter(world, {4, 0}, 0.5f, kEnemy, 2, &dynamic);

  const auto events = StepWorld(world, 90, [&](int) { world.SetVelocity(kinematic, {5, 0}); });
  EXPECT_TRUE(Between(events, mover, trigger).empty());
  EXPECT_FALSE(Between(events, mover, dynamic).empty());
}

}  // namespace
}  // namespace tamo::engine::test
