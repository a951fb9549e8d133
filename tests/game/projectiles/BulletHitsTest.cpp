/*
 * Fires bullets at enemies, walls, trigger volumes and the player, and checks what each contact
 * does to health, kills and the bullet itself. The fixture joins a match of one host and binds a
 * probe that gathers the impacts and sounds; a test places its targets a few units along z, fires
 * from in front of them, steps the session and then reads the results. The probe and the kill
 * count go on adding up within a test, so the tables measure differences or start a new probe, and
 * set their cases apart along x. Bullets may be destroyed while stepping, so they are followed
 * through a Ref. The last test needs no match: it checks the table of colliding layers on a bare
 * runtime.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "tests/game/projectiles/BulletHitsTestSupport.h"

namespace tamo::hitstest {
namespace {

// One host with its player "host-player": what a bullet does to what it touches.
class BulletHitsOnTheHost : public ::testing::Test, public HitsSession {
 protected:
  // No clients: the host's own player is the only one in the match.
  BulletHitsOnTheHost() : HitsSession(0) {}
  // Joining is asserted here rather than in the constructor, where gtest's fatal assertions cannot
  // be used. The probe is bound once the join has succeeded.
  void SetUp() override {
    ASSERT_TRUE(Join()) << Logs();
    probe.Bind(host->runtime);
  }
  // Takes a Ref because it can still be asked after the bullet is destroyed, when a plain Bullet
  // reference would dangle.
  static bool Alive(const engine::Ref<engine::SceneObject>& bullet) { return bullet.IsAlive(); }
  // The bullet must still be alive, so check Alive first.
  float ZOf(Bullet& bullet) { return bullet.BodyPosition().z; }
  // The host's own player, with a body the enemies' bullets touch.
  PlayerController& Target() {
    // Each call gives the player a body again, so a test calls this once and keeps the reference.
    PlayerController& player = *host->LocalPlayer();
    GiveBody(player);
    return player;
  }

  // Records add up over a whole test, in the order they happened.
  HitProbe probe;
};

// Health goes 25, 15, 5, -5: it is not held at zero, and the enemy is dead only when a hit has
// taken it there.
TEST_F(BulletHitsOnTheHost, ThreeShotsOfTenTakeTwentyFiveBelowZeroAndCreditOneKill) {
  HitEnemy& enemy = Enemy({0, 0, 3});
  // Each round fires a new bullet, since a plain one ends at its first hit. Only the third value
  // is negative, so only that round expects a death and a kill.
  for (float expected : {15.f, 5.f, -5.f}) {
    auto bullet = RefOf(Fire({}));
    StepSeconds(0.5);
    EXPECT_FALSE(Alive(bullet));
    EXPECT_FLOAT_EQ(HealthOf(enemy), expected);
    EXPECT_EQ(IsDead(enemy), expected < 0);
    EXPECT_EQ(Kills("host-player"), expected < 0 ? 1 : 0);
  }
  EXPECT_EQ(probe.impacts, std::vector<ImpactType>(3, ImpactType::ENEMY));
  // The bullet's collided state at the moment the impact was reported, so a plain hit has to mark
  // the bullet before it shows the impact.
  EXPECT_EQ(probe.collidedAtImpact, std::vector<bool>(3, true));
  EXPECT_EQ(probe.Sounds("bullet_hit_enemy"), 3u);
}

// One bullet against one enemy. The flags in the middle say what the enemy starts with, and the
// fields after fill say what must be true 0.6 seconds later.
struct OneShot {
  const char* name;
  float health;
  bool boss;
  bool allowDamage;
  // Changes the bullet before it flies. Empty leaves the usual damage of 10, so 100 becomes 90.
  std::function<void(Bullet&)> fill;
  float healthAfter;
  bool fliesOn;
  // The ten cases add up to six impacts, one for each entry of the collided list checked at the
  // end of the test.
  int impacts;
  // Marked dead and credited by this very shot. An enemy that starts at zero or below expects
  // false: the mark comes from the hit that kills, not from low health.
  bool killed;
  bool burning = false;
  bool frozen = false;
};

// An enemy that may not be damaged lets the bullet pass with no impact. One already at zero or
// below takes nothing more, yet still ends a bullet that is not piercing. InstantKill does only
// the ordinary 10 to a boss.
TEST_F(BulletHitsOnTheHost, OneShotAtOneEnemy) {
  const std::vector<OneShot> cases = {
      {"plain", 100, false, true, {}, 90, false, 1, false},
      {"instant kill", 100, false, true, [](Bullet& b) { b.InstantKill = true; }, 0, false, 1, true},
      {"instant kill on a boss", 100, true, true, [](Bullet& b) { b.InstantKill = true; }, 90, false, 1,
       false},
      {"damage not allowed", 100, false, false, {}, 100, true, 0, false},
      {"burning and slowing", 100, false, true,
       [](Bullet& b) {
         // The hit must set the enemy on fire with a burnDamage of 3. Its health is still exactly
         // 90 at the check, so the burn has taken nothing by then.
         b.Burn = true;
         b.BurnAmount = 3;
         b.Slow = true;
       },
       90, false, 1, false, true, true},
      {"piercing", 100, false, true, [](Bullet& b) { b.Piercing = true; }, 90, true, 1, false},
      {"ricochet with no enemy to turn to", 100, false, true, [](Bullet& b) { b.Ricochet = true; }, 90, false,
       1, false},
      {"dying already, plain", 0, false, true, {}, 0, false, 0, false},
      {"dying already, piercing", -5, false, true, [](Bullet& b) { b.Piercing = true; }, -5, true, 0, false},
      {"dying already, ricochet with no enemy to turn to", 0, false, true,
       [](Bullet& b) { b.Ricochet = true; }, 0, false, 0, false},
  };
  float x = 0;
  for (const OneShot& shot : cases) {
    SCOPED_TRACE(shot.name);
    // Ten units apart, so enemies and bullets left over from earlier cases stay out of the new
    // one's path.
    x += 10;
    HitEnemy& enemy = Enemy({x, 0, 3}, shot.health);
    enemy.IsBoss = shot.boss;
    enemy.AllowDamage = shot.allowDamage;
    // The probe and the kill count keep the earlier cases' results, so this shot is measured by
    // what it adds.
    const size_t impactsBefore = probe.impacts.size();
    const int killsBefore = Kills("host-player");
    Bullet& fired = Fire({x, 0, 0}, true, shot.fill);
    auto bullet = RefOf(fired);
    StepSeconds(0.6);
    EXPECT_FLOAT_EQ(HealthOf(enemy), shot.healthAfter);
    // Fatal on purpose: the line below reads the bullet's body through a plain reference, which is
    // valid only while it lives.
    ASSERT_EQ(Alive(bullet), shot.fliesOn);
    if (shot.fliesOn) {
      EXPECT_GT(ZOf(fired), 4.f);  // past the enemy, at full speed
    }
    EXPECT_EQ(probe.impacts.size() - impactsBefore, static_cast<size_t>(shot.impacts));
    EXPECT_EQ(IsDead(enemy), shot.killed);
    EXPECT_EQ(Kills("host-player") - killsBefore, shot.killed ? 1 : 0);
    EXPECT_EQ(enemy.isOnFire, shot.burning);
    EXPECT_FLOAT_EQ(enemy.burnDamage, shot.burning ? 3.f : 0.f);
    EXPECT_EQ(enemy.frozen, shot.frozen);
  }
  // Only a plain hit marks the bullet collided; piercing and ricochet bullets may go on.
  EXPECT_EQ(probe.collidedAtImpact, (std::vector<bool>{true, true, true, true, false, false}));
}

// Each enemy goes from 25 to 15 and no lower, so passing through a body counts as one hit.
// Piercing gets the bullet past enemies but not past the wall.
TEST_F(BulletHitsOnTheHost, APiercingBulletDamagesARowOfThreeOnceEachAndEndsAtTheWall) {
  std::vector<HitEnemy*> row = {&Enemy({0, 0, 3}), &Enemy({0, 0, 5}), &Enemy({0, 0, 7})};
  Wall({0, 0, 10});
  auto bullet = RefOf(Fire({}, true, [](Bullet& b) { b.Piercing = true; }));
  StepSeconds(1.5);
  for (HitEnemy* enemy : row) EXPECT_FLOAT_EQ(HealthOf(*enemy), 15);
  EXPECT_FALSE(Alive(bullet));
  // The list follows the flight: the enemies at 3, 5 and 7, then the wall at 10.
  EXPECT_EQ(probe.impacts, (std::vector<ImpactType>{ImpactType::ENEMY, ImpactType::ENEMY, ImpactType::ENEMY,
                                                    ImpactType::HARD_SURFACE}));
  EXPECT_EQ(probe.Sounds("bullet_hit_object"), 1u);
}

// The first enemy is not in the match's list, so the one enemy to turn to is the second.
TEST_F(BulletHitsOnTheHost, ARicochetTurnsOnceTowardsAnEnemyAtHalfDamage) {
  // The second round is set 50 units away from the first, so the two do not meet.
  for (bool piercing : {false, true}) {
    SCOPED_TRACE(piercing ? "piercing" : "plain");
    const float x = piercing ? 50.f : 0.f;
    HitEnemy& first = Enemy({x, 0, 3}, 100);
    HitEnemy& second = Enemy({x + 6, 0, 3}, 100, true);
    // The first enemy takes the full 20, from 100 to 80. The turn halves the damage, so the second
    // takes 10, from 100 to 90.
    Bullet& fired = Fire({x, 0, 0}, true, [piercing](Bullet& b) {
      b.damage = 20;
      b.Ricochet = true;
      b.Piercing = piercing;
    });
    auto bullet = RefOf(fired);
    StepSeconds(1.5);
    EXPECT_FLOAT_EQ(HealthOf(first), 80);
    EXPECT_FLOAT_EQ(HealthOf(second), 90);
    // Ricochet carries a bullet past the first enemy only. At the second it ends, unless it is
    // piercing as well.
    ASSERT_EQ(Alive(bullet), piercing);
    if (piercing) {
      // Spent: it went on past the second enemy instead of turning back to it.
      EXPECT_FALSE(fired.Ricochet);
      EXPECT_FLOAT_EQ(fired.damage, 10);
      // The second enemy stands at x + 6, so the bullet has turned along x and gone through it.
      EXPECT_GT(fired.BodyPosition().x, x + 7);
    }
    first.Owner().SetActive(false);
    second.Owner().SetActive(false);
    // Clears the second enemy out of the match's list, so the next round's ricochet finds just its
    // own target there.
    Match().enemies.clear();
  }
}

// Both sides' bullets pass through their own side (here on the default layer, which
// touches bullets) without effect.
TEST_F(BulletHitsOnTheHost, BulletsFlyOnThroughTheirOwnSide) {
  for (bool player : {true, false}) {
    SCOPED_TRACE(player ? "a player's bullet" : "an enemy's bullet");
    const float x = player ? 0.f : 10.f;
    // A tagged wall stands in for the player's side, and a real enemy for the other.
    engine::SceneObject* same = player ? Wall({x, 0, 3}) : &Enemy({x, 0, 3}).Owner();
    same->SetTag(player ? "Player" : "Enemy");
    // On their own layers these two would never touch the bullet, and the test would pass without
    // the tag being looked at.
    same->SetLayer(CollisionLayers::Default);
    Bullet& fired = Fire({x, 0, 0}, player);
    StepSeconds(0.6);
    ASSERT_TRUE(Alive(RefOf(fired)));
    EXPECT_GT(ZOf(fired), 4.f);
    // Only the enemy has health to compare; the wall has none.
    if (!player) {
      EXPECT_FLOAT_EQ(HealthOf(*same->GetComponent<HitEnemy>()), kEnemyHealth);
    }
  }
  EXPECT_TRUE(probe.impacts.empty());
  EXPECT_TRUE(probe.sounds.empty());
}

// An enemy at 2, a wall at 4 and a trigger volume at 6 stand in line, so a bullet beyond 7 has
// passed through all three. The enemy's bullet must leave the player at 100 in the same way.
TEST_F(BulletHitsOnTheHost, CeaseFireLetsEveryBulletThroughEverything) {
  PlayerController& player = Target();
  host->Do([&] { Match().SetCeaseFire(true); });
  HitEnemy& enemy = Enemy({0, 0, 2});
  Wall({0, 0, 4});
  Wall({0, 0, 6}, true);
  Bullet& shot = Fire({}, true);
  Bullet& enemyShot = FireAt(player);
  StepSeconds(1);
  EXPECT_TRUE(Alive(RefOf(shot)));
  EXPECT_GT(ZOf(shot), 7.f);
  EXPECT_TRUE(Alive(RefOf(enemyShot)));
  EXPECT_FLOAT_EQ(HealthOf(enemy), kEnemyHealth);
  EXPECT_FLOAT_EQ(player._Health.Get(), 100);
  EXPECT_TRUE(probe.impacts.empty());
  EXPECT_TRUE(probe.sounds.empty());
}

// The plain shot takes 15, from 100 to 85, and ends. The piercing one keeps the usual 10, leaves
// 75 and flies on.
TEST_F(BulletHitsOnTheHost, AnEnemysBulletHurtsThePlayerOnTheServer) {
  PlayerController& player = Target();
  const float z = player.GetTransform().Position().z;
  auto plain = RefOf(FireAt(player, [](Bullet& b) { b.damage = 15; }));
  StepSeconds(0.5);
  EXPECT_FALSE(Alive(plain));
  EXPECT_FLOAT_EQ(player._Health.Get(), 85);
  Bullet& piercing = FireAt(player, [](Bullet& b) { b.Piercing = true; });
  StepSeconds(0.5);
  EXPECT_TRUE(Alive(RefOf(piercing)));
  // The shot travels along z, so one unit beyond the player's own z means it came out on the far
  // side.
  EXPECT_GT(ZOf(piercing), z + 1);
  EXPECT_FLOAT_EQ(player._Health.Get(), 75);
  // The host hears both hits; an enemy's bullet shows no impact.
  EXPECT_EQ(probe.Sounds("bullet_hit_player"), 2u);
  EXPECT_TRUE(probe.impacts.empty());
}

struct ObstacleCase {
  const char* name;
  bool player;
  bool piercing;
  bool trigger;
  std::vector<ImpactType> impacts;
  size_t sounds;  // "bullet_hit_object"
};

// Piercing does not help against obstacles. An enemy's bullet shows no impact in either case, but
// differs in sound: silent at a wall, heard in a trigger volume.
TEST_F(BulletHitsOnTheHost, ObstaclesAndTriggerVolumesEndBullets) {
  const std::vector<ObstacleCase> cases = {
      {"a player's bullet at a wall", true, false, false, {ImpactType::HARD_SURFACE}, 1},
      {"a piercing player's bullet at a wall", true, true, false, {ImpactType::HARD_SURFACE}, 1},
      {"an enemy's bullet at a wall", false, false, false, {}, 0},
      {"a player's bullet in a trigger volume", true, false, true, {ImpactType::HARD_SURFACE}, 1},
      {"an enemy's bullet in a trigger volume", false, false, true, {}, 1},
  };
  float x = 0;
  for (const ObstacleCase& c : cases) {
    SCOPED_TRACE(c.name);
    x += 10;
    // A new probe starts the case with empty lists and has to be bound to the runtime again.
    probe = HitProbe{};
    probe.Bind(host->runtime);
    Wall({x, 0, 3}, c.trigger);
    auto bullet = RefOf(Fire({x, 0, 0}, c.player, [&](Bullet& b) { b.Piercing = c.piercing; }));
    StepSeconds(0.5);
    EXPECT_FALSE(Alive(bullet));
    EXPECT_EQ(probe.impacts, c.impacts);
    EXPECT_EQ(probe.Sounds("bullet_hit_object"), c.sounds);
    // The total equals the count of object sounds, so nothing else was heard either.
    EXPECT_EQ(probe.sounds.size(), c.sounds);
  }
}

// The first bullet takes the enemy from 5 to -5. Had the second also done damage, the health would
// be -15 and the kill might count twice.
TEST_F(BulletHitsOnTheHost, TwoBulletsKillingOneEnemyInOneStepCreditOneKill) {
  HitEnemy& enemy = Enemy({0, 0, 3}, 5);
  auto left = RefOf(Fire({-0.2f, 0, 0}));
  auto right = RefOf(Fire({0.2f, 0, 0}));
  StepSeconds(0.5);
  EXPECT_FLOAT_EQ(HealthOf(enemy), -5);
  EXPECT_TRUE(IsDead(enemy));
  EXPECT_EQ(Kills("host-player"), 1);
  // The second found the enemy dying already: no impact of its own, and it ended.
  EXPECT_EQ(probe.impacts.size(), 1u);
  EXPECT_FALSE(Alive(left));
  EXPECT_FALSE(Alive(right));
}

// Destroys its object when a bullet touches it, as an enemy blowing up would.
class DestroyedOnContact : public engine::Behaviour {
 public:
  void OnCollisionEnter(const engine::Collision&) override { runtime().Destroy(&Owner()); }
};

TEST_F(BulletHitsOnTheHost, ShootersThatLeftAndEnemiesThatAreGoing) {
  const int hostKills = Kills("host-player");
  // The shooter left the match: the kill is marked on the enemy, credited to nobody.
  HitEnemy& target = Enemy({0, 0, 3}, 5);
  auto orphan = RefOf(Fire({}, true, [](Bullet& b) { b.ownerPlayerId = "left-the-match"; }));
  // An enemy whose entity is gone takes no damage, but the bullet shows its hit and ends.
  HitEnemy& hollow = Enemy({10, 0, 3});
  // Only the entity goes; the scene object keeps its body, so the bullet still has something to
  // hit but no Health to lower.
  host->runtime.Ecs().DestroyEntity(hollow.Entity());
  auto atHollow = RefOf(Fire({10, 0, 0}));
  // Two bullets reach an enemy in the same step, and the first contact destroys it: the
  // second passes what is no longer there.
  HitEnemy& going = Enemy({20, 0, 3});
  going.Owner().AddComponent<DestroyedOnContact>();
  Bullet& first = Fire({19.8f, 0, 0});
  Bullet& second = Fire({20.2f, 0, 0});
  // Taken before stepping, because going may not be used once the contact has destroyed it.
  const engine::Entity goingEntity = going.Entity();
  auto firstRef = RefOf(first);
  auto secondRef = RefOf(second);
  StepSeconds(0.5);

  EXPECT_TRUE(IsDead(target));
  EXPECT_EQ(Kills("host-player"), hostKills);
  EXPECT_FALSE(Alive(orphan));
  EXPECT_FALSE(Alive(atHollow));
  EXPECT_FALSE(Alive(firstRef));
  // Fatal, because the next line reads the second bullet through a plain reference. Beyond 3.5 it
  // has passed the spot where the enemy stood at 3.
  ASSERT_TRUE(Alive(secondRef));
  EXPECT_GT(ZOf(second), 3.5f);
  // The entity may be gone along with its object. If its health can still be read, exactly one hit
  // of 10 must have been taken.
  if (const Health* health = host->runtime.Ecs().Get<Health>(goingEntity)) {
    EXPECT_FLOAT_EQ(health->Value, kEnemyHealth - 10);
  }
  EXPECT_EQ(probe.impacts.size(), 3u);  // the orphan, the hollow enemy, the first at the going one
}

// Checks the layer table itself, with no bodies and no match, so a wrong pair shows up here by its
// numbers rather than as a stray hit elsewhere.
TEST(CollisionLayerTable, BulletsMeetOnlyTheOtherSideAndTheWorld) {
  engine::Runtime runtime;
  CollisionLayers::Install(runtime);
  const engine::PhysicsWorld& world = engine::PhysicsScene::Of(runtime).World();
  using namespace CollisionLayers;
  struct Row {
    int layer;
    std::vector<int> touches;
  };
  // A pair appears in both of its rows, so changing one means editing two entries. Bullets touch
  // neither their own side nor other bullets.
  const std::vector<Row> rows = {
      {Default, {Default, Player, Enemy, PlayerBullet, EnemyBullet}},
      {Player, {Default, Player, Enemy, EnemyBullet}},
      {Enemy, {Default, Player, Enemy, PlayerBullet}},
      {PlayerBullet, {Default, Enemy}},
      {EnemyBullet, {Default, Player}},
  };
  const std::vector<int> layers = {Default, Player, Enemy, PlayerBullet, EnemyBullet};
  for (const Row& row : rows)
    for (int other : layers) {
      // A layer left out of a row is expected not to collide, so all 25 ordered pairs are checked,
      // the forbidden ones included.
      const bool expected = std::find(row.touches.begin(), row.touches.end(), other) != row.touches.end();
      EXPECT_EQ(world.LayersCollide(row.layer, other), expected) << row.layer << " with " << other;
    }
}

}  // namespace
}  // namespace tamo::hitstest
