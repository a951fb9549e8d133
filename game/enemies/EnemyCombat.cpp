// An enemy's attacks: a fan of bullets, a melee strike, or both, with the room's damage.

#include <algorithm>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/enemies/EnemyBase.h"
#include "game/enemies/EnemySounds.h"
#include "game/match/MatchManager.h"
#include "game/player/PlayerController.h"
#include "game/projectiles/Bullet.h"
#include "game/projectiles/BulletSpawn.h"

namespace tamo {

using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr float kStrikeRadius = 2.5f;

// Corrects by a single turn, so the input must lie within one turn of the range: 370 gives 10, -15
// gives 345, and 360 stays 360.
float NormalisedYaw(float yaw) {
  if (yaw > 360) return yaw - 360;
  if (yaw < 0) return yaw + 360;
  return yaw;
}

}  // namespace

// Without a match the weapon's own damage is used unscaled. A melee strike goes through here too,
// so it also deals DamagePerBullet.
float EnemyBase::DifficultyDamage(const Weapon& weapon) const {
  const float damage = static_cast<float>(weapon.DamagePerBullet);
  MatchManager* match = MatchManager::Instance(const_cast<EnemyBase*>(this)->runtime());
  return match ? damage * match->EnemyDamageFactor(IsBoss) : damage;
}

void EnemyBase::Attack() {
  if (!ServerOnly("void EnemyBase::Attack()")) return;
  switch (enemyWeaponType.Get()) {
    case EnemyWeaponType::RANGED:
    case EnemyWeaponType::BOSS_RANGED:
      shoot();
      break;
    case EnemyWeaponType::BOSS_BOTH:
      shoot();
      hit();
      break;
    case EnemyWeaponType::MELEE:
    case EnemyWeaponType::BOSS_MELEE:
      hit();
      break;
  }
}

// A fan of BulletsPerShot bullets, `step` degrees apart: centred on the enemy's yaw for an
// odd count, leaning one step to the side for an even one.
void EnemyBase::shoot() {
  // The local copy keeps the record alive and the same for the whole volley, even if
  // EquippedWeapon is replaced meanwhile.
  const std::shared_ptr<Weapon> weapon = EquippedWeapon;
  if (!weapon) return;
  Vector3 start;
  Quaternion base;
  engine::SceneObject* laser = laserBeam.Get();
  engine::SceneObject* muzzle = laser ? LaserMuzzle() : nullptr;
  // With a laser, the bullets leave from its muzzle, or the laser itself if there is none, and
  // take the laser's rotation. Otherwise they use the enemy's rotation and start at a fixed height
  // of 1, whatever the height of the offset.
  if (laser) {
    start = (muzzle ? muzzle : laser)->GetTransform().Position();
    base = laser->GetTransform().Rotation();
  } else {
    base = GetTransform().Rotation();
    const engine::SceneObject* offset = BulletOffset.Get();
    const Vector3 at = (offset ? offset->GetTransform() : GetTransform()).Position();
    start = Vector3{at.x, 1, at.z};
  }
  const int n = weapon->BulletsPerShot;
  const int a = n / 2;
  // Three bullets with a spread of 30 give a = 1 and step = 15, so yaws of -15, 0 and 15. Four
  // with a spread of 40 give a = 2 and step = 10, so -20, -10, 0 and 10. The max avoids dividing
  // by zero for a single bullet.
  const float step = static_cast<float>(weapon->BulletSpread / std::max(1, 2 * (n / 2)));
  const std::string sound = GetEnemyAttackSound(enemyType, true);
  for (int i = 0; i < weapon->BulletsPerShot; ++i) {
    // Read afresh for each bullet, so one bullet's random deviation does not carry over to the
    // next. A larger Accuracy means a wider scatter.
    Vector3 euler = base.EulerAngles();
    if (weapon->Accuracy != 0)
      euler.y = NormalisedYaw(euler.y + runtime().Rng().Range(-weapon->Accuracy, weapon->Accuracy));
    // Normalised again because the deviation and the fan offset could together exceed the single
    // turn NormalisedYaw corrects.
    if (n > 1) euler.y = NormalisedYaw(step * static_cast<float>(i - a) + euler.y);
    const float damage = DifficultyDamage(*weapon);
    const std::uint32_t shooter = NetId();
    SpawnBullet(runtime(), weapon->BulletTemplate, start, Quaternion::Euler(euler), Owner().Tag(),
                [&](Bullet& bullet) {
                  bullet.damage = damage;
                  bullet.lifeTime = weapon->LifeTime;
                  bullet.speed = weapon->BulletSpeed;
                  bullet.enemyNetId = shooter;
                });
    // Flash and sound are sent once per bullet, not once per volley.
    RpcPlayShootParticle();
    if (MatchManager* match = MatchManager::Instance(runtime()))
      match->RpcPlaySound(Audio::SoundsetCategory::ATTACK, sound, start, -1);
  }
}

// Every player collider within the strike's reach, one unit ahead, takes the damage: a
// player with two colliders there is struck twice.
void EnemyBase::hit() {
  const std::shared_ptr<Weapon> weapon = EquippedWeapon;
  if (!weapon) return;
  engine::Transform& transform = GetTransform();
  const Vector3 center = transform.Position() + transform.Forward();
  const std::string sound = GetEnemyAttackSound(enemyType, false);
  for (engine::Collider* collider :
       engine::PhysicsScene::Of(runtime()).OverlapSphere(center, kStrikeRadius)) {
    engine::SceneObject& object = collider->Owner();
    PlayerController* player =
        object.CompareTag("Player") ? object.GetComponent<PlayerController>() : nullptr;
    // Colliders without the "Player" tag, or with it but no PlayerController, are passed over.
    if (!player) continue;
    player->CmdTakeDamage(DifficultyDamage(*weapon));
    if (MatchManager* match = MatchManager::Instance(runtime()))
      match->RpcPlaySound(Audio::SoundsetCategory::ATTACK, sound, object.GetTransform().Position(), -1);
  }
}

}  // namespace tamo
