/*
 * Checks the link between a scene object and an ECS entity, which can be followed from either
 * side. Destroying the object also destroys its entity, while destroying the entity leaves the
 * object alive with a dead handle.
 */
#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/ecs/EntityLink.h"
#include "engine/ecs/World.h"

namespace tamo::engine {
namespace {

struct Health {
  int value = 0;
};

TEST(EntityLinkTest, ObjectAndEntityFindEachOtherAndDieTogether) {
  Runtime runtime;
  World& world = runtime.Ecs();
  SceneObject* obj = runtime.CreateObject("enemy");
  // Without an argument the link creates its own entity; the next test passes an existing one
  // instead.
  EntityLink* link = obj->AddComponent<EntityLink>();
  Entity e = link->GetEntity();
  ASSERT_TRUE(world.IsAlive(e));
  EXPECT_EQ(link->GetWorld(), &world);
  EXPECT_EQ(obj->GetComponent<EntityLink>(), link);
  EXPECT_EQ(EntityLink::EntityOf(*obj), e);
  EXPECT_EQ(EntityLink::ObjectOf(world, e), obj);
  world.Add<Health>(e, 3);

  runtime.Destroy(obj);
  runtime.Step(1.0 / 60);
  EXPECT_FALSE(world.IsAlive(e));
  EXPECT_EQ(world.Count<Health>(), 0u);
  // The world's side of the link must go as well, or the entity's data would still lead to a
  // destroyed object.
  EXPECT_EQ(world.Count<SceneObjectLink>(), 0u);
  EXPECT_EQ(EntityLink::ObjectOf(world, e), nullptr);
}

TEST(EntityLinkTest, LinksAnExistingEntityAndOutlivesItsDeath) {
  Runtime runtime;
  World& world = runtime.Ecs();
  Entity e = world.CreateEntity();
  SceneObject* obj = runtime.CreateObject("bullet");
  obj->AddComponent<EntityLink>(e);
  EXPECT_EQ(EntityLink::ObjectOf(world, e), obj);

  world.DestroyEntity(e);  // the entity goes first: the object stays
  runtime.Step(1.0 / 60);
  EXPECT_EQ(runtime.FindObjectByName("bullet"), obj);
  // The link still returns the old handle, so callers have to test it with IsAlive.
  EXPECT_FALSE(world.IsAlive(EntityLink::EntityOf(*obj)));
  // This entity may take the slot that e left free. Destroying the object must then compare the
  // generation too, or it would destroy an entity it was never linked to.
  Entity unrelated = world.CreateEntity();
  runtime.Destroy(obj);
  runtime.Step(1.0 / 60);
  EXPECT_TRUE(world.IsAlive(unrelated));
}

TEST(EntityLinkTest, ObjectWithoutLinkHasNoEntity) {
  Runtime runtime;
  SceneObject* obj = runtime.CreateObject("plain");
  // No link gives a null handle, and a null handle gives no object, so both lookups can be called
  // without checking first.
  EXPECT_TRUE(EntityLink::EntityOf(*obj).IsNull());
  EXPECT_EQ(EntityLink::ObjectOf(runtime.Ecs(), Entity{}), nullptr);
}

}  // namespace
}  // namespace tamo::engine
