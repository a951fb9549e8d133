/*
 * Spawns the shipped enemy templates on a host with one client and compares what they carry with
 * the values the game relies on. SpawnTemplate instantiates a template on the server, takes the
 * enemy component and then spawns the object, so each check reads template data rather than values
 * set by the test. The grunt test goes furthest: it also fires the weapon and waits for the
 * client's copy. The weapon test spawns no enemy and walks the weapon records instead.
 */
#include <gtest/gtest.h>

#include "engine/navigation/PathAgent.h"
#include "engine/net/NetworkTransform.h"
#include "game/enemies/EnemyPosition.h"
#include "game/player/WeaponRecords.h"
#include "tests/game/enemies/EnemyTestSupport.h"

namespace tamo::enemytest {
namespace {

class EnemyContentTest : public ::testing::Test, public EnemySession {
 protected:
  EnemyContentTest() : EnemySession(1) {}
  void SetUp() override { ASSERT_TRUE(Start()) << Logs(); }

  template <class E>
  E& SpawnTemplate(const std::string& address, Vector3 position) {
    E* enemy = nullptr;
    host->Do([&] {
      SceneObject* object = host->Server().InstantiateTemplate(address, position);
      ASSERT_NE(object, nullptr) << Logs();
      enemy = object->GetComponent<E>();
      ASSERT_NE(enemy, nullptr);
      host->Server().Spawn(object);
    });
    return *enemy;
  }
};

TEST_F(EnemyContentTest, TheGruntTemplateIsARangedEnemyPlayersCanTouch) {
  // Cease fire keeps the grunt's own system from attacking, so the one bullet counted below comes
  // from the direct Attack() call.
  SetCeaseFire(true);
  Enemy_Grunt& grunt = SpawnTemplate<Enemy_Grunt>("templates/Enemy_Grunt", {0, 0, 20});
  SceneObject& object = grunt.Owner();
  EXPECT_EQ(object.Tag(), "Enemy");
  EXPECT_EQ(object.Layer(), 9);
  EXPECT_NE(object.GetComponent<engine::PathAgent>(), nullptr);
  EXPECT_NE(object.GetComponent<engine::SphereCollider>(), nullptr);
  // Asserted, not expected, because the next line dereferences it.
  ASSERT_NE(object.GetComponent<engine::NetworkTransform>(), nullptr);
  EXPECT_FALSE(object.GetComponent<engine::NetworkTransform>()->clientAuthority);
  EXPECT_FLOAT_EQ(grunt.MaxHP, 40);
  EXPECT_EQ(grunt.enemyWeaponType.Get(), EnemyWeaponType::RANGED);
  EXPECT_TRUE(grunt.HPBar && grunt.BulletOffset);
  ASSERT_TRUE(grunt.EquippedWeapon);
  EXPECT_EQ(grunt.EquippedWeapon->ID, "Enemy_Pistol");
  ASSERT_EQ(grunt.Weapons.size(), 1u);
  EXPECT_EQ(grunt._weaponIndex.Get(), 0);

  Step();
  EXPECT_TRUE(host->runtime.Ecs().Has<EnemyOfType<Enemy_Grunt>>(grunt.Entity()));
  host->Do([&] { grunt.Attack(); });
  std::vector<Bullet*> bullets = host->Bullets();
  ASSERT_EQ(bullets.size(), 1u);
  EXPECT_EQ(bullets[0]->Owner().Layer(), 11);
  EXPECT_FLOAT_EQ(bullets[0]->damage, static_cast<float>(grunt.EquippedWeapon->DamagePerBullet));

  // The client makes its copy from the same template.
  ASSERT_TRUE(StepUntil([&] { return clients[0]->FindEnemy() != nullptr; })) << Logs();
  EXPECT_FLOAT_EQ(clients[0]->FindEnemy()->MaxHP, 40);
  EXPECT_FLOAT_EQ(clients[0]->FindEnemy()->HP(), 40);
}

TEST_F(EnemyContentTest, TheBossTemplateIsStunnedAfterItsAttacks) {
  Enemy_Boss& boss = SpawnTemplate<Enemy_Boss>("templates/Enemy_Boss", {0, 0, 20});
  EXPECT_TRUE(boss.IsBoss);
  EXPECT_FLOAT_EQ(boss.MaxHP, 600);
  EXPECT_TRUE(boss.StunAfterAttack);
  EXPECT_EQ(boss.enemyWeaponType.Get(), EnemyWeaponType::BOSS_RANGED);
  ASSERT_TRUE(boss.EquippedWeapon);
  EXPECT_EQ(boss.EquippedWeapon->ID, "Enemy_Spread");
}

TEST_F(EnemyContentTest, EveryRangedEnemyWeaponFiresTheEnemyBullet) {
  int enemyWeapons = 0;
  for (const std::shared_ptr<Weapon>& weapon : WeaponRecords::All(host->runtime)) {
    // With a start position of 0, rfind can match at the front alone, which makes this a prefix
    // test: "Enemy_Pistol" gives 0, a name with "Enemy_" further in gives npos.
    if (weapon->ID.rfind("Enemy_", 0) != 0) continue;
    ++enemyWeapons;
    // A weapon with no bullets per shot, such as "Enemy_Blast", is counted but needs no bullet
    // template.
    if (weapon->BulletsPerShot > 0) {
      EXPECT_EQ(weapon->BulletTemplate.address, "templates/EnemyBullet") << weapon->ID;
    }
  }
  // Without a minimum count, the loop would pass unnoticed if no record had the prefix.
  EXPECT_GE(enemyWeapons, 2);
}

}  // namespace
}  // namespace tamo::enemytest
