// Projectile contacts reaching behaviours through the physics scene's delivery.
#include <functional>

#include "SceneFixture.h"

namespace tamo::engine::test {
namespace {

// Writes down each contact hook with what it names on both sides.
class HitRecorder : public Behaviour {
 public:
  struct Call {
    std::string hook;
    // Held as Refs rather than raw pointers, since a handler may destroy the object or collider a
    // call names; a Ref to a destroyed object then tests false.
    Ref<SceneObject> otherObject;
    Ref<Collider> otherCollider;
    Ref<Collider> ownCollider;
    std::uint64_t otherProjectile = 0;
    std::uint64_t ownProjectile = 0;
    Vector3 normal;
  };
  std::vector<Call> calls;
  std::function<void(const Collision&)> onHit;

  void OnCollisionEnter(const Collision& c) override {
    // The call is noted before onHit runs, so a handler that destroys the other object or the
    // projectile still leaves this contact on record.
    Note("CollisionEnter", c);
    if (onHit) onHit(c);
  }
  void OnCollisionExit(const Collision& c) override { Note("CollisionExit", c); }
  void OnTriggerEnter(Collider& other) override {
    // Trigger hooks hand over nothing but the other collider, so the object, the projectile values
    // and the normal stay empty here. Checks on trigger calls have to go through otherCollider.
    calls.push_back({"TriggerEnter", {}, &other, {}, 0, 0, {}});
  }
  void OnTriggerExit(Collider& other) override { calls.push_back({"TriggerExit", {}, &other, {}, 0, 0, {}}); }

  std::vector<std::string> Hooks() const {
    std::vector<std::string> out;
    for (const Call& call : calls) out.push_back(call.hook);
    return out;
  }

 private:
  void Note(const char* hook, const Collision& c) {
    calls.push_back(
        {hook, c.otherObject, c.otherCollider, c.ownCollider, c.otherProjectile, c.ownProjectile, c.normal});
  }
};

using Hooks = std::vector<std::string>;

class ProjectileDelivery : public PhysicsSceneTest {
 protected:
  Projectiles& Shots() { return PhysicsScene::Of(runtime).GetProjectiles(); }
  // Dereferences the component unchecked, so the object must have gone through Listening first.
  static HitRecorder& Hits(SceneObject* object) { return *object->GetComponent<HitRecorder>(); }
  SceneObject* Listening(SceneObject* object) {
    object->AddComponent<HitRecorder>();
    return object;
  }
  // A bullet flying +x at 10 units a frame, with its own scene object or as pure data.
  ProjectileId Fire(Vector2 from, SceneObject* object, ProjectileMode mode = ProjectileMode::StopAtSolid) {
    ProjectileDef def;
    def.position = from;
    // 600 units a second over a 1/60 s frame is 10 units, so a shot from x = 0 crosses everything
    // up to x = 10 in its first frame.
    def.velocity = {600, 0};
    def.mode = mode;
    // The packed id ties the projectile to the object whose behaviours hear its contacts. Zero
    // leaves it as pure data, with only the collider it hits being told.
    def.objectId = object ? object->Id().Packed() : 0;
    return Shots().Launch(def);
  }
};

TEST_F(ProjectileDelivery, TheBulletsObjectAndTheColliderItHitsBothHearIt) {
  SceneObject* enemy = Listening(Character("enemy", {5, 0, 0}, "Enemy"));
  SceneObject* bullet = Listening(runtime.CreateObject("bullet"));
  const ProjectileId shot = Fire({0, 0}, bullet);
  Frames(1);

  ASSERT_EQ(Hits(bullet).Hooks(), Hooks{"CollisionEnter"});
  const HitRecorder::Call& own = Hits(bullet).calls[0];
  EXPECT_EQ(own.otherObject.Get(), enemy);
  EXPECT_EQ(own.otherCollider.Get(), &Shape(enemy));
  EXPECT_EQ(own.ownProjectile, shot.Value());
  // A projectile is no collider, so on its side the contact carries a projectile value and leaves
  // the collider empty.
  EXPECT_FALSE(own.ownCollider);
  EXPECT_NEAR(own.normal.x, -1, 1e-4f);  // from the enemy towards the bullet

  ASSERT_EQ(Hits(enemy).Hooks(), Hooks{"CollisionEnter"});
  const HitRecorder::Call& other = Hits(enemy).calls[0];
  EXPECT_EQ(other.otherObject.Get(), bullet);
  EXPECT_FALSE(other.otherCollider);
  EXPECT_EQ(other.otherProjectile, shot.Value());
  EXPECT_EQ(other.ownCollider.Get(), &Shape(enemy));
  EXPECT_NEAR(other.normal.x, 1, 1e-4f);
  EXPECT_EQ(Recorder(enemy).Count("CollisionEnter"), 1);  // every behaviour of the object hears it
}

TEST_F(ProjectileDelivery, APureDataBulletReachesTheColliderItHits) {
  SceneObject* wall = Listening(Box("wall", {5, 0, 0}, {1, 1, 4}));
  const ProjectileId shot = Fire({0, 0}, nullptr);
  Frames(1);
  ASSERT_EQ(Hits(wall).Hooks(), Hooks{"CollisionEnter"});
  EXPECT_FALSE(Hits(wall).calls[0].otherObject);
  EXPECT_EQ(Hits(wall).calls[0].otherProjectile, shot.Value());
  // The bullet stopped against the wall and still touches it, so destroying it ends a live
  // contact. The count below stays at 1 because no CollisionExit is delivered for that end.
  Shots().Destroy(shot);
  Frames(1);
  EXPECT_EQ(Hits(wall).calls.size(), 1u);  // a destroyed bullet's ends reach nobody
}

TEST_F(ProjectileDelivery, ABulletHearsTheTriggersItCrossesWhichHearNothing) {
  SceneObject* volume = Listening(Box("volume", {5, 0, 0}, {1, 1, 4}, true, "MatchEndTrigger"));
  SceneObject* bullet = Listening(runtime.CreateObject("bullet"));
  Fire({0, 0}, bullet);
  // The volume spans x = 4.5 to 5.5 and the bullet goes from 0 to 10, so it enters and leaves
  // within this one frame and both hooks arrive together.
  Frames(1);
  ASSERT_EQ(Hits(bullet).Hooks(), (Hooks{"TriggerEnter", "TriggerExit"}));
  EXPECT_EQ(Hits(bullet).calls[0].otherCollider.Get(), &Shape(volume));
  EXPECT_TRUE(Hits(volume).calls.empty());
}

TEST_F(ProjectileDelivery, ABulletDestroyedByAHandlerReachesNothingMore) {
  SceneObject* enemy = Listening(Character("enemy", {4, 0, 0}, "Enemy"));
  SceneObject* wall = Listening(Box("wall", {7, 0, 0}, {1, 1, 4}));
  // Runs in the middle of delivery. The pass-through bullet has already met the wall in the same
  // step, so that contact is waiting when the projectile is destroyed and has to be dropped.
  Hits(enemy).onHit = [&](const Collision& c) {
    // The contact carries the projectile as a plain number, which FromValue turns back into a
    // handle.
    Shots().Destroy(ProjectileId::FromValue(c.otherProjectile));
  };
  SceneObject* bullet = Listening(runtime.CreateObject("bullet"));
  const ProjectileId shot = Fire({0, 0}, bullet, ProjectileMode::PassThrough);  // reaches both in one frame
  // The second frame gives a leftover contact or a late exit the chance to show up before the
  // counts are checked.
  Frames(2);
  EXPECT_FALSE(Shots().IsValid(shot));
  EXPECT_EQ(Hits(bullet).Hooks(), Hooks{"CollisionEnter"});  // the enemy's, not the wall's
  EXPECT_EQ(Hits(enemy).Hooks(), Hooks{"CollisionEnter"});
  EXPECT_TRUE(Hits(wall).calls.empty());
}

TEST_F(ProjectileDelivery, AColliderDestroyedByAHandlerIsNeverHitAgain) {
  // A Ref, so that the check after the frame can see the object is gone without touching a
  // dangling pointer.
  const Ref<SceneObject> enemy = Listening(Character("enemy", {4, 0, 0}, "Enemy"));
  SceneObject* wall = Listening(Box("wall", {12, 0, 0}, {1, 1, 4}));
  SceneObject* first = Listening(runtime.CreateObject("first"));
  Hits(first).onHit = [&](const Collision& c) { runtime.Destroy(c.otherObject); };
  Fire({0, 0}, first);
  Frames(1);
  ASSERT_EQ(Hits(first).Hooks(), Hooks{"CollisionEnter"});
  EXPECT_FALSE(enemy);
  SceneObject* second = Listening(runtime.CreateObject("second"));
  Fire({0, 0}, second);
  // The wall's near face is at 11.5 and the first frame ends at 10, so the second bullet needs two
  // frames. It gets there only if nothing is left of the enemy at 4.
  Frames(2);
  ASSERT_FALSE(Hits(second).calls.empty());
  EXPECT_EQ(Hits(second).calls[0].otherObject.Get(), wall);
  // One call, from the second bullet: the first came to rest where the enemy stood and never flew
  // on.
  EXPECT_EQ(Hits(wall).calls.size(), 1u);
}

}  // namespace
}  // namespace tamo::engine::test
