// Ids across destruction, contacts of destroyed or switched-off colliders, refused requests.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PhysicsTestWorld.h"
#include "engine/core/LogSink.h"

namespace tamo::engine::test {
namespace {

// Getters answer a stale id with an empty value and changes return false, so a holder of an old id
// needs no separate check before calling.
TEST(PhysicsLifetime, StaleIdsReadAsMissingAfterDestroy) {
  PhysicsWorld world;
  ColliderId collider;
  const BodyId body = AddCharacter(world, {1, 2}, 0.5f, kPlayer, 5, &collider);
  ASSERT_TRUE(world.IsValid(body));
  ASSERT_TRUE(world.DestroyBody(body));

  EXPECT_FALSE(world.IsValid(body));
  EXPECT_FALSE(world.IsValid(collider));  // went with its body
  EXPECT_FALSE(world.GetPosition(body));
  EXPECT_FALSE(world.GetVelocity(body));
  EXPECT_FALSE(world.GetCollider(collider));
  // There is no optional here: a missing body reads as user id 0, so a body given 0 could not be
  // told apart by this call.
  EXPECT_EQ(world.BodyUserId(body), 0u);
  EXPECT_FALSE(world.SetVelocity(body, {1, 0}));
  EXPECT_FALSE(world.SetPosition(body, {0, 0}));
  EXPECT_FALSE(world.AddCollider(body, ColliderDef{}));
  EXPECT_FALSE(world.DestroyBody(body));
  EXPECT_FALSE(world.DestroyCollider(collider));
  // The refused calls above must not leave a half-made collider behind either.
  EXPECT_EQ(world.BodyCount(), 0u);
  EXPECT_EQ(world.ColliderCount(), 0u);

  // The slot is reused, but the old ids do not reach its new occupant.
  ColliderId newCollider;
  const BodyId reused = AddCharacter(world, {7, 7}, 0.5f, kEnemy, 6, &newCollider);
  // Same index but unequal ids, so the generation is what tells the two occupants apart.
  EXPECT_EQ(reused.index, body.index);
  EXPECT_NE(reused, body);
  EXPECT_EQ(newCollider.index, collider.index);
  EXPECT_FALSE(world.GetPosition(body));
  // Checking the index alone would destroy the new collider here; the last line shows that it
  // survived.
  EXPECT_FALSE(world.DestroyCollider(collider));
  EXPECT_TRUE(world.IsValid(newCollider));
}

TEST(PhysicsLifetime, NullIdsNameNothing) {
  PhysicsWorld world;
  // Something live has to exist, or a null id mistaken for a real slot would go unnoticed.
  AddCharacter(world, {0, 0}, 0.5f, kPlayer, 1);
  EXPECT_FALSE(world.IsValid(BodyId{}));
  EXPECT_FALSE(world.GetPosition(BodyId{}));
  EXPECT_FALSE(world.SetVelocity(BodyId{}, {1, 1}));
  EXPECT_FALSE(world.DestroyBody(BodyId{}));
  EXPECT_FALSE(world.IsValid(ColliderId{}));
  EXPECT_FALSE(world.DestroyCollider(ColliderId{}));
  EXPECT_FALSE(world.ColliderBody(ColliderId{}));
}

TEST(PhysicsLifetime, DestroyedCollidersForgetTheirIgnoredPairs) {
  PhysicsWorld world;
  ColliderId player, enemy;
  const BodyId mover = AddCharacter(world, {0, 0}, 0.5f, kPlayer, 1, &player);
  const BodyId stander = AddCharacter(world, {3, 0}, 0.5f, kEnemy, 2, &enemy);
  ASSERT_TRUE(world.IgnoreCollision(player, enemy));
  // Only the collider goes; its body stays to carry the replacement.
  ASSERT_TRUE(world.DestroyCollider(enemy));
  ColliderDef def;
  def.shape = ShapeType::Circle;
  const ColliderId replacement = world.AddCollider(stander, def);
  ASSERT_EQ(replacement.index, enemy.index);  // same slot, a new collider
  EXPECT_FALSE(world.IsCollisionIgnored(player, replacement));
  // 60 steps give up to 5 units of travel towards a centre 3 away, enough to meet. A leftover
  // ignore would let the mover through without an event.
  const auto events = StepWorld(world, 60, [&](int) { world.SetVelocity(mover, {5, 0}); });
  EXPECT_FALSE(Between(events, player, replacement).empty());
}

TEST(PhysicsLifetime, DestroyingDuringContactEndsItAtOnce) {
  enum class How { Collider, Body, SwitchOff };
  for (How how : {How::Collider, How::Body, How::SwitchOff}) {
    SCOPED_TRACE(static_cast<int>(how));
    PhysicsWorld world;
    ColliderId player, enemy;
    const BodyId mover = AddCharacter(world, {0, 0}, 0.5f, kPlayer, 1, &player);
    const BodyId stander = AddCharacter(world, {3, 0}, 0.5f, kEnemy, 2, &enemy);
    // The box spans x from 1 to 5, so the enemy is inside it from the start and the player walks
    // in as well. That third contact, player with trigger, must not be ended along with the
    // enemy's two.
    const ColliderId trigger = AddStaticBox(world, {3, 0}, {2, 2}, kMatchEndTrigger, 3, true);
    const auto push = [&](int) { world.SetVelocity(mover, {5, 0}); };
    const auto before = StepWorld(world, 60, push);
    // One event for each pair means begun and not ended, so both contacts are open when the enemy
    // goes. StepWorld has already taken these events, leaving the list empty for the drain below.
    ASSERT_EQ(Between(before, player, enemy).size(), 1u);
    ASSERT_EQ(Between(before, enemy, trigger).size(), 1u);

    // The three ways differ in what is left: the body without its collider, neither of them, or
    // both with the collider inactive.
    switch (how) {
      case How::Collider:
        ASSERT_TRUE(world.DestroyCollider(enemy));
        break;
      case How::Body:
        ASSERT_TRUE(world.DestroyBody(stander));
        break;
      case How::SwitchOff:
        ASSERT_TRUE(world.SetColliderEnabled(enemy, false));
        break;
    }
    // A destroy ends the contacts there and then; a switch-off with the next step.
    auto ended = world.DrainContacts();
    if (how == How::SwitchOff) {
      EXPECT_TRUE(ended.empty());
      world.Step(kStep);
      ended = world.DrainContacts();
    }
    ASSERT_EQ(ended.size(), 2u);  // the enemy with the player, and with the trigger
    for (const ContactEvent& e : ended) {
      EXPECT_EQ(e.phase, ContactPhase::End);
      // Switching off counts as removal too, unlike ignoring the pair, whose end leaves this flag
      // false.
      EXPECT_TRUE(e.removed);
      EXPECT_TRUE(e.Involves(enemy));
      // Other returns the side opposite the id it is given, so naming whichever partner took part
      // yields the enemy's side, with its user id 2.
      EXPECT_EQ(e.Other(e.Involves(player) ? player : trigger).colliderUserId, 2u);  // still readable
    }
    // A switched-off collider keeps its id and can be enabled again; a destroyed one does not.
    EXPECT_EQ(world.IsValid(enemy), how == How::SwitchOff);
    // Nothing more about the enemy, however long the player walks on.
    const auto after = StepWorld(world, 60, push);
    // The player may still leave the trigger during this walk, so the check is for the enemy
    // rather than for no events at all.
    for (const SteppedEvent& e : after) EXPECT_FALSE(e.event.Involves(enemy));
    EXPECT_TRUE(world.OverlapCircle({3, 0}, 5, {}).size() >= 1u);  // the world still answers
  }
}

TEST(PhysicsLifetime, SwitchedOnColliderTouchesAgain) {
  PhysicsWorld world;
  ColliderId player;
  const BodyId mover = AddCharacter(world, {4, 0}, 0.5f, kPlayer, 1, &player);
  const ColliderId trigger = AddStaticBox(world, {4, 0}, {2, 2}, kMatchEndTrigger, 3, true);
  ASSERT_TRUE(world.SetColliderEnabled(trigger, false));
  EXPECT_TRUE(StepWorld(world, 5, [](int) {}).empty());
  EXPECT_TRUE(world.OverlapCircle({4, 0}, 0.1f).size() == 1u);  // the player only
  // A sleeping body gets no new contacts, and a static trigger never moves to wake it. The begin
  // below therefore depends on the enabling call waking the player.
  world.SetAwake(mover, false);
  ASSERT_TRUE(world.SetColliderEnabled(trigger, true));  // wakes the sleeper it concerns
  const auto events = Between(StepWorld(world, 2, [](int) {}), player, trigger);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event.phase, ContactPhase::Begin);
  EXPECT_TRUE(world.GetCollider(trigger)->enabled);
}

TEST(PhysicsLifetime, BadDefinitionsAreRefusedWithAReason) {
  LogSink sink;
  LogCapture capture(sink);
  // The sink and capture are declared before the world, so they outlive it and can take whatever
  // it logs.
  PhysicsWorld world(PhysicsSettings{}, &sink);
  const float nan = std::numeric_limits<float>::quiet_NaN();

  BodyDef badBody;
  badBody.position = {nan, 0};
  EXPECT_FALSE(world.CreateBody(badBody));
  // Reset first, so that the damping is the only fault; the NaN position would cause a refusal by
  // itself.
  badBody = {};
  badBody.linearDamping = -1;
  EXPECT_FALSE(world.CreateBody(badBody));
  EXPECT_EQ(capture.Count(LogType::Error), 2u);

  const BodyId body = world.CreateBody(BodyDef{});
  // The text in what is both the trace label and what the log must contain. One message can cover
  // several fields: the density of -1 is expected under "negative friction".
  struct Case {
    const char* what;
    ColliderDef def;
  };
  // Starts from the default definition and changes one thing, so a refusal can only come from that
  // change.
  auto with = [](auto change) {
    ColliderDef def;
    change(def);
    return def;
  };
  const Case cases[] = {
      {"layer outside", with([](ColliderDef& d) { d.layer = 32; })},
      {"layer outside", with([](ColliderDef& d) { d.layer = -1; })},
      {"box half extents", with([](ColliderDef& d) {
         // Positive but still refused: the minimum lies above zero.
         d.halfExtents = {0.001f, 1};
       })},
      {"box half extents", with([&](ColliderDef& d) {
         // Comparisons with NaN are false, so a plain "smaller than the minimum" test would let
         // this through.
         d.halfExtents = {1, nan};
       })},
      {"circle radius", with([](ColliderDef& d) {
         d.shape = ShapeType::Circle;
         d.radius = 0;
       })},
      {"negative friction", with([](ColliderDef& d) { d.density = -1; })},
      {"non-finite offset", with([&](ColliderDef& d) {
         d.offset = {0, nan};
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, because several share a message and the count must be exactly one.
    capture.Clear();
    EXPECT_FALSE(world.AddCollider(body, c.def));
    EXPECT_EQ(capture.Count(c.what), 1u);
  }
  // No refused definition left a collider on the body.
  EXPECT_EQ(world.ColliderCount(), 0u);
  EXPECT_TRUE(world.AddCollider(body, ColliderDef{}));  // the defaults are sound

  capture.Clear();
  EXPECT_FALSE(world.Step(-kStep));
  EXPECT_FALSE(world.Step(nan));
  EXPECT_EQ(capture.Count("time step"), 2u);
  // Zero is a valid step; only the negative and NaN ones above are refused.
  EXPECT_TRUE(world.Step(0));
}

}  // namespace
}  // namespace tamo::engine::test
