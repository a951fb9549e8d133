// The projectile path: swept circles against the world's colliders, hits as contact events.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "PhysicsTestWorld.h"
#include "engine/core/LogSink.h"
#include "engine/physics/Projectiles.h"

namespace tamo::engine::test {
namespace {

// Every shot from ProjectileWorld uses this radius, and the expected stopping places below are
// worked out from it.
constexpr float kRadius = 0.1f;

// A world of named colliders and one projectile path, with the step's events as text
// ("Begin wall", "End enemy removed") in the order they came.
struct ProjectileWorld {
  // The order of these members matters: log and world use the sink, and projectiles uses the
  // world. Members are built from top to bottom and destroyed in reverse, so each outlives what
  // refers to it.
  LogSink sink;
  LogCapture log{sink};
  PhysicsWorld world{PhysicsSettings{}, &sink};
  Projectiles projectiles{world};
  // Lets events be compared as readable text. Its size also numbers the colliders: the first one
  // made gets user id 1, the second 2.
  std::map<ColliderId, std::string> names;

  ColliderId Wall(const std::string& name, Vector2 at, Vector2 half, float angle = 0, bool trigger = false,
                  int layer = 0) {
    const ColliderId id = AddStaticBox(world, at, half, kWall, names.size() + 1, trigger, angle, layer);
    names[id] = name;
    return id;
  }
  ColliderId Enemy(const std::string& name, Vector2 at, float radius = 0.5f) {
    ColliderId id;
    AddCharacter(world, at, radius, kEnemy, names.size() + 1, &id);
    names[id] = name;
    return id;
  }
  ProjectileId Shoot(Vector2 from, Vector2 velocity, ProjectileMode mode = ProjectileMode::StopAtSolid) {
    ProjectileDef def;
    def.position = from;
    def.velocity = velocity;
    def.radius = kRadius;
    def.mode = mode;
    // An arbitrary mark that should come back as the bodyUserId of the projectile's side of each
    // contact.
    def.userId = 77;
    return projectiles.Launch(def);
  }
  std::vector<std::string> Step() {
    // Stepping the world moves the projectiles too, as they take part in it as a contact source;
    // they have no step call of their own.
    world.Step(kStep);
    std::vector<std::string> out;
    for (const ContactEvent& e : world.DrainContacts()) {
      if (!e.a.projectile) continue;  // the world's own contacts
      std::string text = e.phase == ContactPhase::Begin ? "Begin " : "End ";
      // Looks before indexing, because operator[] on a map would add an empty name for an unknown
      // collider. That would also shift the user ids taken from the map's size.
      text += names.contains(e.b.collider) ? names[e.b.collider] : "?";
      if (e.removed) text += " removed";
      out.push_back(text);
    }
    return out;
  }
  Vector2 Position(ProjectileId id) const {
    // An invalid handle yields a far-off place, so a position check fails plainly instead of
    // dereferencing an empty optional.
    return projectiles.GetPosition(id).value_or(Vector2{-999, -999});
  }
};

using Events = std::vector<std::string>;

TEST(Projectiles, ABulletCrossingAThinWallWithinOneStepHitsIt) {
  // 12 units a step against a wall 0.02 thick: the wall lies wholly between two places.
  ProjectileWorld w;
  // Half extents, so the wall runs from x = 4.99 to 5.01 and from y = -2 to 2, across the paths of
  // both shots.
  const ColliderId wall = w.Wall("wall", {5, 0}, {0.01f, 2});
  const ProjectileId stops = w.Shoot({0, 0}, {720, 0});
  const ProjectileId pierces = w.Shoot({0, 1}, {720, 0}, ProjectileMode::PassThrough);
  // Steps the world directly rather than through w.Step(), which would boil the events down to
  // text and lose the points, normals and ids checked here.
  w.world.Step(kStep);
  const std::vector<ContactEvent> events = w.world.DrainContacts();
  // One Begin for the shot that stops, and a Begin and an End for the one that pierces.
  ASSERT_EQ(events.size(), 3u);
  const ContactEvent& hit = events[0];
  EXPECT_EQ(hit.phase, ContactPhase::Begin);
  EXPECT_EQ(hit.kind, ContactKind::Collision);
  EXPECT_EQ(hit.a.projectile, stops);
  EXPECT_FALSE(hit.a.collider);
  EXPECT_EQ(hit.a.bodyUserId, 77u);
  EXPECT_EQ(hit.b.collider, wall);
  EXPECT_EQ(hit.b.tag, kWall);
  ASSERT_TRUE(hit.hasPoint);
  EXPECT_NEAR(hit.point.x, 4.99f, 1e-4f);
  EXPECT_NEAR(hit.normal.x, 1, 1e-5f);  // from the projectile towards the wall
  // Stopped short of the wall, touching it, at rest.
  EXPECT_NEAR(w.Position(stops).x, 4.99f - kRadius, 0.003f);
  EXPECT_EQ(w.projectiles.GetVelocity(stops), Vector2{});
  // The piercing one crossed it: in and out within the step, on the far side.
  EXPECT_EQ(events[1].a.projectile, pierces);
  EXPECT_EQ(events[1].phase, ContactPhase::Begin);
  EXPECT_EQ(events[2].phase, ContactPhase::End);
  EXPECT_FALSE(events[2].removed);
  EXPECT_NEAR(w.Position(pierces).x, 12, 1e-4f);
}

// One step of one projectile among named colliders.
struct HitCase {
  const char* name;
  std::function<void(ProjectileWorld&)> build;
  Vector2 from;
  Vector2 velocity;  // units per second; one step is 1/60 of it
  ProjectileMode mode;
  Events events;
  // Where the shot is after the step. The origin means the place is not checked, so a case that
  // should really end at the origin would go untested.
  Vector2 endsAt;
};

TEST(Projectiles, HitCases) {
  using M = ProjectileMode;
  // Spans x = 4.5 to 5.5 and y = -0.5 to 0.5. A shot at y = 0.59 passes 0.09 above the top, inside
  // its radius of 0.1, and first touches the corner when its centre is sqrt(0.01 - 0.0081) =
  // 0.0436 before x = 4.5. At y = 0.61 the gap is 0.11 and it flies by.
  const auto wallAt5 = [](ProjectileWorld& w) { w.Wall("wall", {5, 0}, {0.5f, 0.5f}); };
  const auto enemyThenWall = [](ProjectileWorld& w) {
    // The farther collider is made first, so "Begin enemy" coming first shows that events follow
    // the path and not the order of creation.
    w.Wall("far wall", {8, 0}, {0.5f, 2});
    w.Enemy("enemy", {5, 0});
  };
  const HitCase cases[] = {
      {"grazing a face, just inside the radius",
       wallAt5,
       {0, 0.59f},
       {600, 0},
       M::StopAtSolid,
       {"Begin wall"},
       {4.5f - std::sqrt(kRadius * kRadius - 0.09f * 0.09f) - 0.0025f, 0.59f}},  // its corner
      {"passing a face just outside the radius",
       wallAt5,
       {0, 0.61f},
       {600, 0},
       M::StopAtSolid,
       {},
       {10, 0.61f}},
      {"grazing a corner", wallAt5, {4.5f, -3}, {0, 600}, M::StopAtSolid, {"Begin wall"}, {}},
      {"a turned box, by its corner",
       [](ProjectileWorld& w) {
         // Turned by 45 degrees, the box points a corner at the shot. The corner lies half a
         // diagonal, 0.7071, from the centre, at x = 4.2929, so the shot rests at about 4.1904.
         w.Wall("diamond", {5, 0}, {0.5f, 0.5f}, 0.78539816f);
       },
       {0, 0},
       {600, 0},
       M::StopAtSolid,
       {"Begin diamond"},
       {5 - 0.70710678f - kRadius - 0.0025f, 0}},
      {"an enemy circle head on",
       [](ProjectileWorld& w) {
         w.Enemy("enemy", {5, 0});
       },
       {0, 0},
       {600, 0},
       M::StopAtSolid,
       {"Begin enemy"},
       {4.5f - kRadius - 0.0025f, 0}},
      {"starting inside an enemy: reported, and free to fly out",
       [](ProjectileWorld& w) {
         // Radius 0.5 plus the shot's 0.1 means they overlap while their centres are within 0.6.
         // At 60 units a second the shot covers 1 unit, so it begins and ends the contact in one
         // step. An overlap at the start does not stop it, even in StopAtSolid mode.
         w.Enemy("shooter", {0, 0});
       },
       {0, 0},
       {60, 0},
       M::StopAtSolid,
       {"Begin shooter", "End shooter"},
       {1, 0}},
      {"two on one path, stopping at the first",
       enemyThenWall,
       {0, 0},
       {600, 0},
       M::StopAtSolid,
       {"Begin enemy"},
       {4.5f - kRadius - 0.0025f, 0}},
      {"two on one path, passing through, nearest first",
       enemyThenWall,
       {0, 0},
       {600, 0},
       M::PassThrough,
       {"Begin enemy", "Begin far wall", "End enemy", "End far wall"},
       {10, 0}},
      {"a trigger crossed before the wall that stops it",
       [](ProjectileWorld& w) {
         w.Wall("wall", {8, 0}, {0.5f, 2});
         // Covers x = 3.8 to 4.2. A trigger does not use up a StopAtSolid shot, which flies on to
         // the wall. The volume's End is listed after the wall's Begin although the shot left the
         // volume first: a step's Begins come before its Ends.
         w.Wall("volume", {4, 0}, {0.2f, 2}, 0, true);
       },
       {0, 0},
       {600, 0},
       M::StopAtSolid,
       {"Begin volume", "Begin wall", "End volume"},
       {7.5f - kRadius - 0.0025f, 0}},
      {"a layer the matrix keeps it from",
       [](ProjectileWorld& w) {
         w.Wall("other layer", {5, 0}, {0.5f, 2}, 0, false, 3);
         // The shot keeps its definition's default layer, so switching off the pair 0 and 3 is
         // enough to let it pass the wall on layer 3.
         w.world.SetLayerCollision(0, 3, false);
       },
       {0, 0},
       {600, 0},
       M::StopAtSolid,
       {},
       {10, 0}},
      {"a switched-off collider",
       [](ProjectileWorld& w) {
         w.world.SetColliderEnabled(w.Wall("off", {5, 0}, {0.5f, 2}), false);
       },
       {0, 0},
       {600, 0},
       M::StopAtSolid,
       {},
       {10, 0}},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world for each case, so that colliders and changes to the layer matrix do not leak
    // into the next.
    ProjectileWorld w;
    c.build(w);
    const ProjectileId shot = w.Shoot(c.from, c.velocity, c.mode);
    EXPECT_EQ(w.Step(), c.events);
    if (c.endsAt != Vector2{}) {
      EXPECT_NEAR(w.Position(shot).x, c.endsAt.x, 1e-3f);
      EXPECT_NEAR(w.Position(shot).y, c.endsAt.y, 1e-3f);
    }
  }
}

// A volume larger than any grid cell range, a wall over many cells and an enemy on one
// path: the world's query and the projectile path's own broad phase agree on them.
TEST(Projectiles, LargeAndLongCollidersAreMetOnceInPathOrder) {
  ProjectileWorld w;
  // 600 units on a side and centred on the start, so the cast and the shot both begin inside it.
  const ColliderId volume = w.Wall("volume", {0, 0}, {300, 300}, 0, true);
  const ColliderId enemy = w.Enemy("enemy", {3, 0});
  // Runs from x = 6 to 46, so a shot that ends at 10 is still inside it.
  const ColliderId wall = w.Wall("wall", {26, 0}, {20, 0.5f});
  std::vector<CircleCastHit> hits;
  w.world.CastCircle({0, 0}, {10, 0}, kRadius, {}, hits);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider, volume);
  EXPECT_TRUE(hits[0].startsInside);
  EXPECT_EQ(hits[1].collider, enemy);
  // The circles touch at 3 - 0.5 - 0.1 = 2.4 units along a cast of 10, hence 0.24. The wall's 0.59
  // comes the same way, from its near face: 6 - 0.1 = 5.9.
  EXPECT_NEAR(hits[1].fraction, 0.24f, 1e-4f);
  EXPECT_EQ(hits[2].collider, wall);
  EXPECT_NEAR(hits[2].fraction, 0.59f, 1e-4f);
  EXPECT_NEAR(hits[2].normal.x, -1, 1e-5f);

  w.Shoot({0, 0}, {600, 0}, ProjectileMode::PassThrough);
  // At x = 10 the shot is still within the volume and the wall, so the enemy alone has an End.
  EXPECT_EQ(w.Step(), (Events{"Begin volume", "Begin enemy", "Begin wall", "End enemy"}));
  // The vector still holds the three hits from above, so finding it empty shows that a refused
  // cast clears its output as well as logging.
  w.world.CastCircle({0, 0}, {std::nanf(""), 0}, kRadius, {}, hits);
  EXPECT_TRUE(hits.empty());
  EXPECT_EQ(w.log.Count("CastCircle refused"), 1u);
}

TEST(Projectiles, AStoppedBulletStaysStoppedUntilTheWallIsIgnored) {
  ProjectileWorld w;
  const ColliderId wall = w.Wall("wall", {5, 0}, {0.5f, 2});
  const ProjectileId shot = w.Shoot({0, 0}, {600, 0});
  EXPECT_EQ(w.Step(), Events{"Begin wall"});
  const Vector2 stoppedAt = w.Position(shot);
  // Stopping set the velocity to zero, so the shot must be pushed again to test whether the wall
  // still holds it.
  w.projectiles.SetVelocity(shot, {600, 0});
  EXPECT_EQ(w.Step(), Events{});  // still touching: no second Begin, and no way through
  // Compared exactly: a blocked shot must not creep forward by even a rounding error.
  EXPECT_EQ(w.Position(shot), stoppedAt);
  EXPECT_TRUE(w.projectiles.IgnoreCollider(shot, wall));
  w.projectiles.SetVelocity(shot, {600, 0});
  // Ignoring the wall does not silently drop the contact. The next step reports its End, without
  // the removed mark because the wall still exists, and the shot then flies its full 10 units.
  EXPECT_EQ(w.Step(), Events{"End wall"});
  EXPECT_NEAR(w.Position(shot).x, stoppedAt.x + 10, 1e-3f);
  EXPECT_EQ(w.Step(), Events{});
}

TEST(Projectiles, BulletsDoNotHitBulletsAndHandlesAreGenerational) {
  ProjectileWorld w;
  const ProjectileId east = w.Shoot({0, 0}, {60, 0});
  const ProjectileId west = w.Shoot({2, 0}, {-60, 0});
  // At 1 unit a step they close from 2 apart and are both at x = 1 after the first step, then move
  // on past each other.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(w.Step(), Events{});  // they cross each other
  EXPECT_NEAR(w.Position(east).x, 3, 1e-4f);
  EXPECT_EQ(w.projectiles.Count(), 2u);

  EXPECT_TRUE(w.projectiles.Destroy(east));
  // A stale handle is harmless: a second Destroy and SetVelocity return false, and GetPosition
  // returns nothing.
  EXPECT_FALSE(w.projectiles.Destroy(east));
  EXPECT_FALSE(w.projectiles.IsValid(east));
  EXPECT_FALSE(w.projectiles.GetPosition(east));
  EXPECT_FALSE(w.projectiles.SetVelocity(east, {1, 0}));
  const ProjectileId next = w.Shoot({9, 9}, {});
  // The old and new handles share an index, so only the generation tells them apart. Comparing
  // indices alone would mistake one projectile for the other.
  EXPECT_EQ(next.index, east.index);  // the slot is reused under a new generation
  EXPECT_FALSE(w.projectiles.IsValid(east));
  EXPECT_EQ(w.Position(next), (Vector2{9, 9}));
  EXPECT_NEAR(w.Position(west).x, -1, 1e-4f);  // moved into the freed place untouched
}

TEST(Projectiles, CollidersDestroyedMidStepAreNeverHit) {
  // Destroys the wall from inside the world's step, before the projectiles move: the way a
  // source or callback stepping ahead of them could.
  struct Demolisher final : ContactSource {
    PhysicsWorld* world = nullptr;
    ColliderId target;
    void StepContacts(PhysicsWorld&, float, std::vector<ContactEvent>&) override {
      if (target) world->DestroyBody(world->ColliderBody(target));
      // Cleared after use, so that the later steps destroy nothing.
      target = {};
    }
  } demolisher;
  LogSink sink;
  PhysicsWorld world(PhysicsSettings{}, &sink);
  demolisher.world = &world;
  // Must come before the Projectiles are constructed, since the sources step in the order they
  // were added. The other way round, the wall would be hit before it was destroyed.
  world.AddContactSource(&demolisher);
  Projectiles projectiles(world);  // steps after the demolisher
  const ColliderId near = AddStaticBox(world, {5, 0}, {0.5f, 2}, kWall, 1);
  const ColliderId far = AddStaticBox(world, {20, 0}, {0.5f, 2}, kWall, 2);
  ProjectileDef def;
  def.velocity = {600, 0};
  const ProjectileId shot = projectiles.Launch(def);
  demolisher.target = near;
  world.Step(kStep);
  EXPECT_TRUE(world.DrainContacts().empty());
  // The full 10 units, straight through where the near wall stood from 4.5 to 5.5.
  EXPECT_NEAR(projectiles.GetPosition(shot)->x, 10, 1e-4f);

  // A wall destroyed while the projectile touches it ends the contact at the next step.
  world.Step(kStep);
  std::vector<ContactEvent> events = world.DrainContacts();
  ASSERT_EQ(events.size(), 1u);
  // This second step would carry the shot from 10 to 20, but the far wall's face is at 19.5. It
  // stops there and stays in contact for the part below.
  EXPECT_EQ(events[0].b.collider, far);
  world.DestroyBody(world.ColliderBody(far));
  // The shot came to rest at the wall; without a new velocity it would stay put and the last check
  // could not show that the way is clear.
  projectiles.SetVelocity(shot, {600, 0});
  world.Step(kStep);
  events = world.DrainContacts();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].phase, ContactPhase::End);
  EXPECT_TRUE(events[0].removed);
  EXPECT_EQ(events[0].b.tag, kWall);  // the copy taken at the Begin
  EXPECT_FALSE(world.IsValid(events[0].b.collider));
  world.Step(kStep);
  EXPECT_TRUE(world.DrainContacts().empty());
  EXPECT_GT(projectiles.GetPosition(shot)->x, 25);
}

TEST(Projectiles, DestroyingATouchingBulletEndsItsContactsAtOnce) {
  ProjectileWorld w;
  w.Enemy("enemy", {0, 0});
  w.Wall("volume", {0, 0}, {3, 3}, 0, true);
  // With no velocity there is no sweep, yet the step still reports what the shot overlaps where it
  // stands.
  const ProjectileId shot = w.Shoot({0, 0}, {});
  EXPECT_EQ(w.Step(), (Events{"Begin enemy", "Begin volume"}));
  ASSERT_TRUE(w.projectiles.Destroy(shot));
  // Read without another Step: Destroy itself puts the Ends among the world's contacts, so the
  // listeners of a later drain still learn that the touching is over.
  const std::vector<ContactEvent> ends = w.world.Contacts();
  ASSERT_EQ(ends.size(), 2u);
  for (const ContactEvent& end : ends) {
    EXPECT_EQ(end.phase, ContactPhase::End);
    EXPECT_TRUE(end.removed);
    EXPECT_EQ(end.a.projectile, shot);
  }
  // The Ends come in the order of the Begins, enemy then volume, and each keeps the kind its
  // contact began with.
  EXPECT_EQ(ends[1].kind, ContactKind::Trigger);
}

TEST(Projectiles, BadDefinitionsAreRefusedWithALogLine) {
  ProjectileWorld w;
  ProjectileDef def;
  def.layer = 32;
  EXPECT_FALSE(w.projectiles.Launch(def));
  // Each field is made good again before the next is spoiled, so every refusal has a single cause.
  def.layer = 0;
  def.radius = 0;
  EXPECT_FALSE(w.projectiles.Launch(def));
  def.radius = 0.1f;
  def.velocity = {std::nanf(""), 0};
  EXPECT_FALSE(w.projectiles.Launch(def));
  EXPECT_EQ(w.log.Count("Launch refused"), 3u);
  EXPECT_EQ(w.projectiles.Count(), 0u);
  const ProjectileId shot = w.Shoot({0, 0}, {1, 0});
  EXPECT_FALSE(w.projectiles.SetPosition(shot, {INFINITY, 0}));
  // A refused move leaves the shot where it was instead of storing part of the new position.
  EXPECT_EQ(w.Position(shot), Vector2{});
}

}  // namespace
}  // namespace tamo::engine::test
