/*
 * Runs the exploder, the fire hydrant and the cardboard box on a host and checks what one client
 * sees and hears of them. The first test lets them fight: the host decides each change,
 * SeenOnClient steps both devices and gathers the states of the client's copy, and the probes tell
 * which device played a sound or shook. The second test holds the enemies with cease fire and
 * reads the values from their templates.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/physics/Rigidbody.h"
#include "tests/game/enemies/EnemyKindsSupport.h"

namespace tamo::enemytest {
namespace {

using Audio::SoundsetCategory;

class EnemyKindsAcrossDevices : public ::testing::Test, public EnemyKindsSession {
 protected:
  EnemyKindsAcrossDevices() : EnemyKindsSession(1) {}
  void SetUp() override { ASSERT_TRUE(Start()) << Logs(); }
  EnemyDevice& client() { return *clients[0]; }
  // The probes follow the order of Devices(), host first, so index 1 belongs to the first client.
  SoundsAndShakes& clientProbe() { return *probes[1]; }

  // The states the client's copy of the enemy passed through, until it is gone or
  // `done` holds on the host.
  template <class E, class F>
  std::set<State> SeenOnClient(F&& done, int maxFrames) {
    // A set keeps which states were seen, not their order or how often. The copy is sampled once
    // after each step, so a state that comes and goes within one frame is missed.
    std::set<State> seen;
    engine::Ref<E> copy;
    for (int frame = 0; frame < maxFrames && !done(); ++frame) {
      Step();
      // The copy appears some frames after the spawn, so the search repeats until it succeeds. The
      // reference turns empty once the copy is destroyed, which keeps the next line from reading a
      // dead enemy.
      if (!copy) copy = client().FindEnemy<E>();
      if (copy) seen.insert(copy->EnemyState.Get());
    }
    return seen;
  }
  size_t EnemyBulletsOnClient() {
    size_t count = 0;
    // Layer 11 marks enemy bullets, so bullets on other layers don't count.
    for (Bullet* bullet : client().Bullets()) count += bullet->Owner().Layer() == 11 ? 1 : 0;
    return count;
  }
};

TEST_F(EnemyKindsAcrossDevices, TheClientSeesEachKindActAndDie) {
  // Two units from where the exploder will stand, which makes the host's player its victim.
  hostPlayer().GetTransform().SetPosition({0, 0, 2});
  // The client's own player keeps out of the blast.
  for (PlayerController* player : host->Players())
    if (player != &hostPlayer()) player->GetTransform().SetPosition({0, 0, -30});
  // Hydrant and box stand 30 units to either side, away from the blast. They are already live
  // while the exploder is watched, so the hydrant may be partway through its cycle when its own
  // watch begins.
  Enemy_Firehydrant& hydrant = SpawnKind<Enemy_Firehydrant>(kHydrantTemplate, {30, 0, 0});
  Enemy_Cardboardbox& box = SpawnKind<Enemy_Cardboardbox>(kBoxTemplate, {-30, 0, 0});

  // The exploder by the player blows up; the client sees it aim, die and go.
  Enemy_Exploder& exploder = SpawnKind<Enemy_Exploder>(kExploderTemplate, {0, 0, 0});
  // The exploder is destroyed during the watch, so its end is followed through this reference; the
  // plain `exploder` must not be used after that.
  const engine::Ref<Enemy_Exploder> served(&exploder);
  const std::set<State> exploderSeen =
      SeenOnClient<Enemy_Exploder>([&] { return !served && !client().FindEnemy<Enemy_Exploder>(); }, 180);
  EXPECT_TRUE(exploderSeen.count(State::AIMING) && exploderSeen.count(State::DEAD)) << Logs();
  EXPECT_EQ(client().FindEnemy<Enemy_Exploder>(), nullptr);
  // At() counts sounds played at a position. An exact 1 also catches a blast that is played twice
  // on the client.
  EXPECT_EQ(clientProbe().At(SoundsetCategory::EXPLOSIONS, "explosion_enemy"), 1u) << "the blast is heard";
  EXPECT_EQ(clientProbe().At(SoundsetCategory::ATTACK, "enemy_exploder_shoot"), 1u);
  EXPECT_TRUE(clientProbe().shakes.empty()) << "only the device that ran the blast shakes";
  EXPECT_EQ(hostProbe().shakes.size(), 1u);

  // The hydrant hops, aims and fires a volley the client sees; the box hops and pauses.
  const std::set<State> hydrantSeen = SeenOnClient<Enemy_Firehydrant>(
      [&] { return hydrant.EnemyState.Get() == State::IDLE && EnemyBulletsOnClient() > 0; }, 6 * 60);
  EXPECT_TRUE(hydrantSeen.count(State::WALKING) && hydrantSeen.count(State::AIMING) &&
              hydrantSeen.count(State::ATTACKING));
  EXPECT_EQ(EnemyBulletsOnClient(), 3u);
  Enemy_Cardboardbox& boxCopy = *client().FindEnemy<Enemy_Cardboardbox>();
  // The hydrant's watch ends at no fixed point of the box's cycle, so the pause (AIMING) and the
  // hop (WALKING) are both accepted.
  EXPECT_TRUE(boxCopy.EnemyState.Get() == State::AIMING || boxCopy.EnemyState.Get() == State::WALKING);
  EXPECT_EQ(boxCopy.lastPos, boxCopy.enemyCharacter->GetTransform().Position())
      << "the client's copy records its visual child too";

  // Both are shot down; the client's copies go with them.
  host->Do([&] {
    // Health is taken from the entity, not through SetHP, so the enemies die when their systems
    // next read it.
    host->HealthOf(hydrant)->Value = 0;
    host->HealthOf(box)->Value = 0;
  });
  ASSERT_TRUE(StepUntil(
      [&] { return !client().FindEnemy<Enemy_Firehydrant>() && !client().FindEnemy<Enemy_Cardboardbox>(); },
      60))
      << Logs();
  // A search by the base class covers all three kinds, so this also confirms that the exploder is
  // gone.
  EXPECT_EQ(host->FindEnemy<EnemyBase>(), nullptr);
  // These deaths are heard at the listener, while the exploder's blast was recorded at a position.
  // The same sound set therefore counts 2 here, not 3.
  EXPECT_EQ(clientProbe().AtListener(SoundsetCategory::EXPLOSIONS, "explosion_enemy"), 2u) << "two deaths";
}

TEST_F(EnemyKindsAcrossDevices, TheShippedTemplatesCarryTheirKindsValues) {
  // Holds the enemies, so none attacks or dies while the references below are in use.
  SetCeaseFire(true);
  Enemy_Exploder& exploder = SpawnKind<Enemy_Exploder>(kExploderTemplate, {0, 0, 20});
  EXPECT_EQ(exploder.enemyType, EnemyType::EXPLODER);
  EXPECT_EQ(exploder.enemyWeaponType.Get(), EnemyWeaponType::MELEE);
  EXPECT_TRUE(exploder.DieOnAttack);
  EXPECT_FLOAT_EQ(exploder.WalkDuration, 4);
  ASSERT_TRUE(exploder.EquippedWeapon);
  EXPECT_EQ(exploder.EquippedWeapon->ID, "Enemy_Blast");
  EXPECT_EQ(exploder.EquippedWeapon->BulletsPerShot, 0);

  // The same class from another template: what differs from the small exploder, such as surviving
  // its attacks, comes from the template's values.
  Enemy_Exploder& big = SpawnKind<Enemy_Exploder>("templates/Enemy_ExploderBoss", {10, 0, 20});
  EXPECT_TRUE(big.IsBoss);
  EXPECT_EQ(big.enemyType, EnemyType::EXPLODER_BOSS);
  EXPECT_EQ(big.enemyWeaponType.Get(), EnemyWeaponType::BOSS_BOTH);
  EXPECT_FALSE(big.DieOnAttack) << "it survives its own attacks";
  ASSERT_TRUE(big.EquippedWeapon);
  EXPECT_EQ(big.EquippedWeapon->BulletTemplate.address, "templates/EnemyBullet");

  Enemy_Firehydrant& hydrant = SpawnKind<Enemy_Firehydrant>(kHydrantTemplate, {20, 0, 20});
  EXPECT_EQ(hydrant.enemyType, EnemyType::FIREHYDRANT);
  EXPECT_FALSE(hydrant.AlwaysAimDown);
  ASSERT_TRUE(hydrant.EquippedWeapon);
  EXPECT_EQ(hydrant.EquippedWeapon->ID, "Enemy_Spray");
  EXPECT_EQ(hydrant.EquippedWeapon->BulletTemplate.address, "templates/EnemyBullet");

  Enemy_Cardboardbox& box = SpawnKind<Enemy_Cardboardbox>(kBoxTemplate, {30, 0, 20});
  EXPECT_EQ(box.enemyType, EnemyType::CARDBOARD_BOX);
  EXPECT_FALSE(box.EquippedWeapon) << "it hurts by touch alone";
  EXPECT_GT(box.CollisionDamage, 0);
  EXPECT_TRUE(box.enemyCharacter);

  // The hoppers are dynamic bodies, so walls and triggers reach them.
  for (EnemyBase* hopper : std::initializer_list<EnemyBase*>{&hydrant, &box}) {
    // Looked up on the object, as the body is a component beside the enemy and not part of it.
    const engine::Rigidbody* body = hopper->Owner().GetComponent<engine::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isKinematic) << hopper->Owner().Name();
  }
  // Everything above was read on the host straight after spawning. The client's copy needs frames
  // to arrive, hence the wait.
  ASSERT_TRUE(StepUntil([&] { return client().FindEnemy<Enemy_Cardboardbox>() != nullptr; })) << Logs();
  EXPECT_TRUE(client().FindEnemy<Enemy_Cardboardbox>()->enemyCharacter) << "the client builds the same box";
}

}  // namespace
}  // namespace tamo::enemytest
