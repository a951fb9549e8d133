/*
 * Follows one bullet at a time, or two side by side, from set-up through flight, ageing and
 * contact to removal. Each test gets its bullet from Fire and, where time matters, advances the
 * runtime in fixed frames with Run. Results are read from the parts that must stay in step: the
 * scene object, its ECS entity and its projectile in the physics scene. Tests that expect the
 * bullet to vanish take a Ref or copy the Entity first, because a Bullet reference may not be used
 * once its object is gone.
 */
#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Colliders.h"
#include "engine/scene/Collision.h"
#include "game/projectiles/BulletContacts.h"
#include "game/projectiles/ECS_Bullet_Data.h"
#include "tests/game/projectiles/BulletTestSupport.h"

namespace tamo::bullettest {
namespace {

using engine::Quaternion;
using engine::Vector3;

class BulletOnOneDevice : public ::testing::Test {
 protected:
  BulletOnOneDevice() : scope(runtime) {}

  // A bullet at `at`, turned `yaw` degrees from +z, set up and left to fly.
  Bullet& Fire(Vector3 at, float yaw, float lifeTime = 5, float speed = 50) {
    engine::SceneObject* object = MakeBullet(runtime, at);
    Bullet& bullet = *object->GetComponent<Bullet>();
    bullet.lifeTime = lifeTime;
    bullet.speed = speed;
    bullet.damage = 7;
    // The pose fields are separate from the transform that MakeBullet placed, so both have to
    // receive the same position.
    bullet.entityPosition = at;
    bullet.entityRotation = Quaternion::Euler(0, yaw, 0);
    // Must come after the fields are filled in: set-up copies them to the entity, and a lifeTime
    // changed later is not picked up by a second call.
    bullet.InitEntity();
    return bullet;
  }
  // Adding 0.5 before the cast rounds to the nearest frame, so 1.9 seconds is 114 frames even if
  // the division lands just below it.
  void Run(double seconds) { runtime.StepFrames(static_cast<int>(seconds / kFrame + 0.5), kFrame); }

  // Declared before the scope so that it is built first and destroyed last; the scope refers to
  // it.
  engine::Runtime runtime;
  engine::Runtime::Scope scope;
};

TEST_F(BulletOnOneDevice, SetUpWritesTheEntityAndLaunchesAlongTheRotation) {
  Bullet& bullet = Fire({1, 0.5f, 2}, 90, 3, 20);
  ASSERT_FALSE(bullet.BulletEntity().IsNull());
  EXPECT_EQ(bullet.BulletEntity(), engine::EntityLink::EntityOf(bullet.Owner()));
  const ECS_Bullet_Data* data = runtime.Ecs().Get<ECS_Bullet_Data>(bullet.BulletEntity());
  ASSERT_NE(data, nullptr);
  EXPECT_FLOAT_EQ(data->speed, 20);
  EXPECT_FLOAT_EQ(data->damage, 7);
  EXPECT_FALSE(data->collided);
  EXPECT_EQ(data->Entity, bullet.BulletEntity());
  ASSERT_NE(LifeOf(runtime, bullet), nullptr);
  EXPECT_FLOAT_EQ(LifeOf(runtime, bullet)->Value, 3);

  // A yaw of 90 degrees faces +x.
  engine::Projectiles& projectiles = engine::PhysicsScene::Of(runtime).GetProjectiles();
  // Projectiles live on the ground plane: the x of the vector is world x and its y is world z. The
  // start {1, 0.5, 2} therefore reads back as {1, 2}, without the height.
  const std::optional<engine::Vector2> velocity = projectiles.GetVelocity(bullet.RigidBody());
  ASSERT_TRUE(velocity);
  EXPECT_NEAR(velocity->x, 20, 1e-4);
  EXPECT_NEAR(velocity->y, 0, 1e-4);
  EXPECT_EQ(*ProjectilePosition(runtime, bullet), (engine::Vector2{1, 2}));
}

TEST_F(BulletOnOneDevice, SetsUpOncePerEnabling) {
  Bullet& bullet = Fire({}, 0, 5);
  const engine::ProjectileId first = bullet.RigidBody();
  // A different value makes a repeated set-up visible: the remaining life would jump from 5 to 9.
  bullet.lifeTime = 9;
  bullet.InitEntity();
  EXPECT_EQ(bullet.RigidBody(), first);
  EXPECT_FLOAT_EQ(LifeOf(runtime, bullet)->Value, 5);
  EXPECT_EQ(engine::PhysicsScene::Of(runtime).GetProjectiles().Count(), 1u);

  // Disabling gives up the projectile and re-arms the set-up, so the next InitEntity creates a new
  // one and this time takes the 9.
  bullet.Owner().SetActive(false);
  EXPECT_EQ(engine::PhysicsScene::Of(runtime).GetProjectiles().Count(), 0u);
  bullet.Owner().SetActive(true);
  bullet.InitEntity();
  EXPECT_NE(bullet.RigidBody(), first);
  EXPECT_FLOAT_EQ(LifeOf(runtime, bullet)->Value, 9);
  EXPECT_EQ(engine::PhysicsScene::Of(runtime).GetProjectiles().Count(), 1u);
}

// The flight velocity times the game speed, never a velocity shrunk again each frame: at
// 0.5 a bullet covers half the distance, at 0 it stands, and its lifetime ages alike.
TEST_F(BulletOnOneDevice, FliesStraightAtItsSpeedTimesTheGameSpeed) {
  // After one second at speed 10 the expected distances are 10, 5 and 0, and the remaining lives
  // 4, 4.5 and 5. The tolerances leave room for about one frame, which is 0.17 units of travel or
  // 0.017 seconds of life.
  for (float gameSpeed : {1.0f, 0.5f, 0.0f}) {
    SCOPED_TRACE(gameSpeed);
    SetGameSpeed(runtime, gameSpeed);
    Bullet& bullet = Fire({0, 0, 0}, 0, 5, 10);
    Run(1.0);
    const std::optional<engine::Vector2> at = ProjectilePosition(runtime, bullet);
    ASSERT_TRUE(at);
    EXPECT_NEAR(at->x, 0, 1e-4);
    EXPECT_NEAR(at->y, 10 * gameSpeed, 0.2f);
    EXPECT_NEAR(bullet.GetTransform().Position().z, at->y, 1e-5);
    ASSERT_NE(LifeOf(runtime, bullet), nullptr);
    EXPECT_NEAR(LifeOf(runtime, bullet)->Value, 5 - gameSpeed, 0.02f);
    // Ends this bullet before the next speed is tried, with one frame for the removal to go
    // through.
    bullet.KillMeNow();
    Run(kFrame);
  }
}

TEST_F(BulletOnOneDevice, LifetimeRunningOutRemovesObjectEntityAndProjectile) {
  Bullet& bullet = Fire({}, 0, 2);
  const engine::Ref<engine::SceneObject> object(&bullet.Owner());
  const engine::Entity entity = bullet.BulletEntity();
  // The two runs bracket the life of 2 seconds: 114 frames stop short of it, 126 frames are past
  // it.
  Run(1.9);
  ASSERT_TRUE(object);
  Run(0.2);
  EXPECT_FALSE(object);
  EXPECT_FALSE(runtime.Ecs().IsAlive(entity));
  EXPECT_EQ(engine::PhysicsScene::Of(runtime).GetProjectiles().Count(), 0u);
}

TEST_F(BulletOnOneDevice, ACollidedOrEntitylessBulletGoesAtTheNextFrame) {
  Bullet& collided = Fire({}, 0, 5);
  Bullet& orphan = Fire({}, 0, 5);
  const engine::Ref<engine::SceneObject> first(&collided.Owner());
  const engine::Ref<engine::SceneObject> second(&orphan.Owner());
  // Sets the flag directly, so the removal is tested without a real contact.
  runtime.Ecs().Get<ECS_Bullet_Data>(collided.BulletEntity())->collided = true;
  runtime.Ecs().DestroyEntity(orphan.BulletEntity());
  Run(2 * kFrame);
  EXPECT_FALSE(first);
  EXPECT_FALSE(second);
}

TEST_F(BulletOnOneDevice, ObjectDestroyedElsewhereTakesItsEntity) {
  Bullet& bullet = Fire({}, 0, 5);
  const engine::Entity entity = bullet.BulletEntity();
  runtime.Destroy(&bullet.Owner());
  Run(kFrame);
  EXPECT_FALSE(runtime.Ecs().IsAlive(entity));
  EXPECT_EQ(engine::PhysicsScene::Of(runtime).GetProjectiles().Count(), 0u);
}

// The contact rules hear the bullet's contacts and may end it from inside the delivery.
TEST_F(BulletOnOneDevice, ContactsGoToTheRulesWhichMayEndTheBullet) {
  engine::SceneObject* wall = runtime.CreateObject("Wall");
  // At 10 units per second the bullet reaches the wall around z = 3 after about 0.3 seconds, well
  // within the half second that is run.
  wall->GetTransform().SetPosition({0, 0, 3});
  wall->AddComponent<engine::BoxCollider>()->size = {4, 1, 0.5f};
  std::vector<engine::SceneObject*> touched;
  BulletContacts::Of(runtime).onEnter = [&](Bullet& bullet, const engine::Collision& collision) {
    touched.push_back(collision.otherObject);
    EXPECT_EQ(collision.ownProjectile, bullet.RigidBody().Value());
    // Ends the bullet while its contact is still being delivered; the single entry in touched
    // shows that no second contact follows.
    bullet.KillMeNow();
  };
  Bullet& bullet = Fire({}, 0, 5, 10);
  const engine::Ref<engine::SceneObject> object(&bullet.Owner());
  Run(0.5);
  ASSERT_EQ(touched.size(), 1u);
  EXPECT_EQ(touched[0], wall);
  EXPECT_FALSE(object);
  EXPECT_EQ(engine::PhysicsScene::Of(runtime).GetProjectiles().Count(), 0u);
}

}  // namespace
}  // namespace tamo::bullettest
