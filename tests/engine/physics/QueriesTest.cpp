// Overlap and ray queries.
#include <gtest/gtest.h>

#include <numbers>

#include "PhysicsTestWorld.h"

namespace tamo::engine::test {
namespace {

TEST(PhysicsQueries, OverlapCircleAgainstBoxesAndCircles) {
  struct Case {
    const char* what;
    ShapeType shape;
    float angle;  // of the body holding the shape at the origin
    Vector2 center;
    float radius;
    bool hit;
  };
  // An eighth of a full turn. The box then reaches sqrt(2) = 1.414 along the axes, but its faces
  // lie only 1 from the centre along the diagonals.
  const float quarter = std::numbers::pi_v<float> / 4;
  // Touching counts as a hit: a centre at 1.5 with radius 0.5 just reaches the face at 1. Corners
  // are measured to the point (1, 1): from (1.4, 1.4) that is 0.566, beyond a radius of 0.5, and
  // from (1.3, 1.3) it is 0.424, within it. For the turned box, 1.8 - 0.4 = 1.4 falls inside the
  // corner at 1.414, while 1.9 - 0.4 = 1.5 does not.
  const Case cases[] = {
      {"inside a box", ShapeType::Box, 0, {0.2f, -0.3f}, 0.1f, true},
      {"point query inside", ShapeType::Box, 0, {0.9f, 0.9f}, 0, true},
      {"touching a box's edge", ShapeType::Box, 0, {1.5f, 0}, 0.5f, true},
      {"just off a box's edge", ShapeType::Box, 0, {1.51f, 0}, 0.5f, false},
      {"near a corner, outside the rounding", ShapeType::Box, 0, {1.4f, 1.4f}, 0.5f, false},
      {"over a corner", ShapeType::Box, 0, {1.3f, 1.3f}, 0.5f, true},
      {"a rotated box's corner reaches", ShapeType::Box, quarter, {1.8f, 0}, 0.4f, true},
      {"beyond a rotated box's corner", ShapeType::Box, quarter, {1.9f, 0}, 0.4f, false},
      {"where a rotated box has no corner", ShapeType::Box, quarter, {1, 1}, 0.2f, false},
      {"the same spot, unrotated", ShapeType::Box, 0, {1, 1}, 0.2f, true},
      {"touching a circle", ShapeType::Circle, 0, {2, 0}, 1, true},
      {"just off a circle", ShapeType::Circle, 0, {2.01f, 0}, 1, false},
      {"inside a circle", ShapeType::Circle, 0, {0.1f, 0.1f}, 0.01f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsWorld world;
    BodyDef body;
    body.angle = c.angle;
    ColliderDef shape;
    shape.shape = c.shape;
    // Both sizes are set for every case; the shape decides which one counts.
    shape.halfExtents = {1, 1};
    shape.radius = 1;
    const ColliderId id = world.AddCollider(world.CreateBody(body), shape);
    const auto found = world.OverlapCircle(c.center, c.radius);
    EXPECT_EQ(found, c.hit ? std::vector<ColliderId>{id} : std::vector<ColliderId>{});
  }
}

TEST(PhysicsQueries, OverlapCircleFiltersAndListsEveryCollider) {
  PhysicsWorld world;
  // A character with two colliders: a query reports both (struck once per collider).
  ColliderId body1;
  const BodyId player = AddCharacter(world, {0, 0}, 0.5f, kPlayer, 1, &body1);
  ColliderDef head;
  head.shape = ShapeType::Circle;
  head.radius = 0.2f;
  head.offset = {0, 0.6f};
  const ColliderId body2 = world.AddCollider(player, head);
  const ColliderId trigger = AddStaticBox(world, {1, 0}, {0.5f, 0.5f}, kMatchEndTrigger, 2, true);
  const ColliderId onLayer5 = AddStaticBox(world, {-1, 0}, {0.5f, 0.5f}, kWall, 3, false, 0, 5);
  const ColliderId faraway = AddStaticBox(world, {10, 0}, {0.5f, 0.5f}, kWall, 4);

  // Whole vectors are compared, so these checks also fix the order of the results, here the order
  // in which the colliders were made, and rule out duplicates.
  EXPECT_EQ(world.OverlapCircle({0, 0}, 2), (std::vector<ColliderId>{body1, body2, trigger, onLayer5}));
  // The filter's second field says whether triggers are reported; the first is a mask with one bit
  // for each layer.
  EXPECT_EQ(world.OverlapCircle({0, 0}, 2, {kAllLayers, false}),
            (std::vector<ColliderId>{body1, body2, onLayer5}));
  EXPECT_EQ(world.OverlapCircle({0, 0}, 2, {LayerBit(5), true}), (std::vector<ColliderId>{onLayer5}));
  world.SetColliderEnabled(body2, false);
  // The switched-off head is skipped although its layer matches the mask.
  EXPECT_EQ(world.OverlapCircle({0, 0}, 2, {LayerBit(0), true}), (std::vector<ColliderId>{body1, trigger}));
  world.DestroyCollider(trigger);
  EXPECT_EQ(world.OverlapCircle({0, 0}, 2, {LayerBit(0), true}), (std::vector<ColliderId>{body1}));
  EXPECT_EQ(world.OverlapCircle({10, 0}, 0.1f), (std::vector<ColliderId>{faraway}));
  // A negative radius finds nothing, whereas a radius of zero is a valid point query, as the cases
  // above show.
  EXPECT_TRUE(world.OverlapCircle({0, 0}, -1).empty());
}

TEST(PhysicsQueries, RaycastFindsTheNearestColliderItMaySee) {
  PhysicsWorld world;
  // Made first though it is the farthest along the ray, so a query that returned the first
  // collider it came across would be caught.
  const ColliderId wall = AddStaticBox(world, {5, 0}, {0.5f, 2}, kWall, 7);
  ColliderId enemy;
  AddCharacter(world, {2, 0}, 0.5f, kEnemy, 8, &enemy, 3);
  const ColliderId trigger = AddStaticBox(world, {1, 0}, {0.2f, 2}, kMatchEndTrigger, 9, true);

  const auto nearest = world.Raycast({0, 0}, {10, 0}, {kAllLayers, false});
  ASSERT_TRUE(nearest);
  EXPECT_EQ(nearest->collider, enemy);
  EXPECT_EQ(nearest->userId, 8u);
  EXPECT_EQ(nearest->body, world.ColliderBody(enemy));
  EXPECT_EQ(nearest->point, (Vector2{1.5f, 0}));
  EXPECT_EQ(nearest->normal, (Vector2{-1, 0}));
  // The enemy's near side is at 2 - 0.5 = 1.5 on a ray 10 long, giving 0.15. With layer 3 masked
  // out the wall's face at 4.5 gives 0.45.
  EXPECT_NEAR(nearest->fraction, 0.15f, 1e-5f);

  const auto pastLayer = world.Raycast({0, 0}, {10, 0}, {kAllLayers & ~LayerBit(3), false});
  ASSERT_TRUE(pastLayer);
  EXPECT_EQ(pastLayer->collider, wall);
  EXPECT_EQ(pastLayer->point, (Vector2{4.5f, 0}));
  EXPECT_NEAR(pastLayer->fraction, 0.45f, 1e-5f);

  // The default filter sees triggers too, so the volume at x = 0.8 now comes before the enemy.
  const auto withTriggers = world.Raycast({0, 0}, {10, 0});
  ASSERT_TRUE(withTriggers);
  EXPECT_EQ(withTriggers->collider, trigger);

  const auto fromAbove = world.Raycast({5, 10}, {5, -10});
  ASSERT_TRUE(fromAbove);
  EXPECT_EQ(fromAbove->collider, wall);
  // The ray comes down on the wall's top, so the normal points up, back towards where the ray
  // started.
  EXPECT_EQ(fromAbove->normal, (Vector2{0, 1}));

  EXPECT_FALSE(world.Raycast({0, 0}, {-10, 0}));                        // pointing away
  EXPECT_FALSE(world.Raycast({0, 0}, {1.2f, 0}, {kAllLayers, false}));  // stops short
  EXPECT_FALSE(world.Raycast({3, 3}, {3, 3}));                          // no length
  // A ray that starts inside a collider does not report it, unlike CastCircle, which returns such
  // a hit marked startsInside.
  EXPECT_FALSE(world.Raycast({5, 0}, {5.2f, 0}));                       // starts inside the wall
}

}  // namespace
}  // namespace tamo::engine::test
