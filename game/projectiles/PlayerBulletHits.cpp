// The contact rules of a player's bullet: damage and effects on enemies, the ricochet,
// and the end at obstacles.
#include "engine/core/Runtime.h"
#include "engine/ecs/World.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/core/Debug.h"
#include "game/enemies/EnemyBase.h"
#include "game/enemies/Health.h"
#include "game/enemies/Hybrid_DestroyMe.h"
#include "game/enemies/SwarmHurt.h"
#include "game/match/MatchManager.h"
#include "game/projectiles/Bullet.h"
#include "game/projectiles/BulletHitRules.h"
#include "game/projectiles/BulletHits.h"

namespace tamo::bullethits {
namespace {

using ImpactType = BulletImpact::ImpactType;

// A ricochet is spent on its first use: the bullet turns once towards a random enemy of
// the match (maybe the one it just hit, which it now passes through) at half damage.
bool Redirect(Bullet& bullet) {
  bullet.Ricochet = false;
  MatchManager* match = MatchManager::Instance(bullet.runtime());
  const engine::Transform* target = match ? match->GetRandomEnemyTransform() : nullptr;
  if (!target) return false;
  bullet.LookAt(target->Position());
  bullet.damage *= 0.5f;
  bullet.SetVelocity(bullet.GetTransform().Forward() * bullet.speed);
  return true;
}

// After an enemy: turn once if it can, fly on if it pierces, else end.
void RicochetPierceOrEnd(Bullet& bullet) {
  if (bullet.Ricochet) {
    if (Redirect(bullet) || bullet.Piercing) return;
    bullet.KillMeNow();
    return;
  }
  if (bullet.Piercing) {
    bullet.ResumeFlight();
    return;
  }
  bullet.KillMeNow();
}

// The server's part of a hit: lower the entity's health, pass on the skill effects, and
// mark and credit a kill. A kill is credited by the bullet that takes the health to 0 or
// below; a bullet after it finds the enemy dying already and never gets here.
void Damage(Bullet& bullet, EnemyBase& enemy, Health health) {
  engine::Runtime& runtime = bullet.runtime();
  const float newHealth = bullet.InstantKill && !enemy.IsBoss ? 0.f : health.Value - bullet.damage;
  if (bullet.Burn) {
    enemy.isOnFire = true;
    enemy.burnDamage = bullet.BurnAmount;
  }
  if (bullet.Slow) enemy.frozen = true;
  engine::World& world = runtime.Ecs();
  const engine::Entity entity = enemy.Entity();
  world.Add<Health>(entity, Health{newHealth, health.Max});
  MatchManager* match = MatchManager::Instance(runtime);
  if (newHealth > 0 || !match) return;
  world.Add<DeadData>(entity);
  // A shooter who has left the match has no record: UpdateKills credits nobody then.
  if (!bullet.ownerPlayerId.empty()) match->UpdateKills(bullet.ownerPlayerId, 1, health.Max);
}

// The show of a hit on an enemy, then the bullet turns, flies on or ends.
void ShowEnemyHitAndGoOn(Bullet& bullet) {
  if (bullet.BulletEntity().IsNull()) return;
  MarkCollidedUnlessPassing(bullet);
  ShowPlayerBulletImpactParticle(bullet, ImpactType::ENEMY);
  if (IsClientDevice(bullet.runtime())) PlayImpactSound(bullet, "bullet_hit_enemy");
  RicochetPierceOrEnd(bullet);
}

// A swarm enemy has no EnemyBase: the hit goes straight to its entity, with the same
// rules for the dying, the kill, the show and what the bullet does next.
void HitSwarmEnemy(Bullet& bullet, Hybrid_DestroyMe& enemy) {
  engine::Runtime& runtime = bullet.runtime();
  engine::World& world = runtime.Ecs();
  const engine::Entity entity = enemy.Entity();
  if (const Health* health = world.IsAlive(entity) ? world.Get<Health>(entity) : nullptr) {
    if (health->Value <= 0) return RicochetPierceOrEnd(bullet);
    if (IsServerDevice(runtime)) {
      const float max = health->Max;
      const SwarmHurt hurt{bullet.damage, bullet.InstantKill, bullet.Burn, bullet.BurnAmount, bullet.Slow};
      MatchManager* match = MatchManager::Instance(runtime);
      if (HurtSwarmEnemy(world, entity, hurt) && match && !bullet.ownerPlayerId.empty())
        match->UpdateKills(bullet.ownerPlayerId, 1, max);
    }
  }
  ShowEnemyHitAndGoOn(bullet);
}

void HitEnemy(Bullet& bullet, engine::SceneObject& touched) {
  engine::Runtime& runtime = bullet.runtime();
  if (Hybrid_DestroyMe* swarm = touched.GetComponent<Hybrid_DestroyMe>())
    return HitSwarmEnemy(bullet, *swarm);
  EnemyBase* enemy = touched.GetComponent<EnemyBase>();
  if (!enemy)
    Debug::LogError(runtime, "Object '" + touched.Name() + "' is tagged Enemy but has no EnemyBase",
                    &touched);
  if (enemy && !enemy->AllowDamage) {
    bullet.ResumeFlight();
    return;
  }
  const engine::Entity entity = enemy ? enemy->Entity() : engine::Entity{};
  engine::World& world = runtime.Ecs();
  if (const Health* health = world.IsAlive(entity) ? world.Get<Health>(entity) : nullptr) {
    // Dying already: no damage and no show, the bullet only goes on or ends.
    if (health->Value <= 0) return RicochetPierceOrEnd(bullet);
    if (IsServerDevice(runtime)) Damage(bullet, *enemy, *health);
  }
  ShowEnemyHitAndGoOn(bullet);
}

}  // namespace

void PlayerBulletHit(Bullet& bullet, engine::SceneObject& touched) {
  if (touched.CompareTag(kEnemyTag)) return HitEnemy(bullet, touched);
  if (bullet.BulletEntity().IsNull()) return;
  MarkCollidedUnlessPassing(bullet);
  ShowPlayerBulletImpactParticle(bullet, ImpactType::HARD_SURFACE);
  PlayImpactSound(bullet, "bullet_hit_object");
  // Piercing and ricochet bullets end at obstacles too.
  bullet.KillMeNow();
}

}  // namespace tamo::bullethits
