// The shipped player weapons and their bullets agree: a client flies its copy of a bullet
// with the template's own speed and lifetime, so they must be the weapon's.
#include <gtest/gtest.h>

#include <set>

#include "ShootingTestSupport.h"
#include "engine/ecs/EntityLink.h"
#include "engine/scene/SceneObject.h"
#include "game/player/WeaponRecords.h"

namespace tamo::playertest {
namespace {

TEST(ShootingContentTest, EveryPlayerWeaponFiresABulletOfItsOwnSpeedAndLifetime) {
  engine::RuntimeConfig config;
  config.contentRoot = gametest::GameContentRoot();
  engine::Runtime runtime(config);
  engine::Runtime::Scope scope(runtime);
  RegisterBulletContent(runtime);
  RegisterPlayerComponents(runtime.Content().Types());

  const std::string players[] = {"Pistol", "Shotgun", "Burst", "SMG", "Sniper", "Minigun"};
  engine::SceneObject* holder = runtime.CreateObject("Holder");
  holder->SetActive(false);  // the bullets only show their authored values
  std::set<std::string> assetIds;
  for (const std::string& id : players) {
    std::shared_ptr<Weapon> weapon = WeaponRecords::Find(runtime, id);
    ASSERT_NE(weapon, nullptr) << id;
    const engine::ContentTemplate* source = runtime.Content().LoadTemplate(weapon->BulletTemplate.address);
    ASSERT_NE(source, nullptr) << id << ": " << runtime.Content().LastError();
    assetIds.insert(source->assetId);
    engine::SceneObject* object = runtime.Content().Instantiate(*source, holder);
    ASSERT_NE(object, nullptr) << id;
    const Bullet* bullet = object->GetComponent<Bullet>();
    ASSERT_NE(bullet, nullptr) << id;
    EXPECT_FLOAT_EQ(bullet->speed, weapon->BulletSpeed) << id;
    EXPECT_FLOAT_EQ(bullet->lifeTime, weapon->LifeTime) << id;
    EXPECT_EQ(object->Layer(), 10) << id;  // the players' bullets
    EXPECT_NE(object->GetComponent<engine::EntityLink>(), nullptr) << id;
  }
  EXPECT_EQ(assetIds.size(), std::size(players));
}

}  // namespace
}  // namespace tamo::playertest
