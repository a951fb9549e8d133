/*
 * Decides what a bullet does to the things it touches. InstallBulletHits puts the two contact
 * handlers into the device's BulletContacts, and Bullet calls them until it is removed. A solid
 * contact is sorted by the bullet's own tag into the player or the enemy rules, while a trigger
 * contact is handled alike for every tag.
 */
#include "game/projectiles/BulletHits.h"

#include "engine/core/Runtime.h"
#include "engine/ecs/World.h"
#include "engine/net/NetworkSession.h"
#include "engine/physics/Colliders.h"
#include "engine/scene/Collision.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/SoundPort.h"
#include "game/match/MatchManager.h"
#include "game/player/PlayerController.h"
#include "game/projectiles/Bullet.h"
#include "game/projectiles/BulletContacts.h"
#include "game/projectiles/BulletHitRules.h"
#include "game/projectiles/ECS_Bullet_Data.h"

namespace tamo {

namespace bullethits {

// A host can be server and client at once, so this and IsClientDevice are not opposites.
bool IsServerDevice(engine::Runtime& runtime) {
  const engine::NetworkSession* session = engine::NetworkSession::Find(runtime);
  return session && session->IsServerActive();
}

bool IsClientDevice(engine::Runtime& runtime) {
  const engine::NetworkSession* session = engine::NetworkSession::Find(runtime);
  return session && session->IsClientActive();
}

void PlayImpactSound(Bullet& bullet, const char* setName) {
  SoundPort::Of(bullet.runtime())
      .PlaySfxSound(Audio::SoundsetCategory::IMPACTS, setName, bullet.BodyPosition(), -1);
}

void MarkCollidedUnlessPassing(Bullet& bullet) {
  if (!bullet.Piercing && !bullet.Ricochet) bullet.MarkCollided();
}

namespace {

// An enemy's bullet: it hurts players, and ends at anything else without a show.
void EnemyBulletHit(Bullet& bullet, engine::SceneObject& touched) {
  engine::Runtime& runtime = bullet.runtime();
  if (touched.CompareTag(kPlayerTag)) {
    PlayerController* player = touched.GetComponent<PlayerController>();
    // Damage is dealt on the server alone, and this sound is heard only where the server is also a
    // client. Any other device goes straight on to ending its copy.
    if (player && IsServerDevice(runtime)) {
      player->CmdTakeDamage(bullet.damage);
      if (IsClientDevice(runtime)) PlayImpactSound(bullet, "bullet_hit_player");
    }
    // A removed bullet has a null entity, so nothing more is done if the damage call already ended
    // it.
    if (bullet.BulletEntity().IsNull()) return;
    MarkCollidedUnlessPassing(bullet);
    // Ricochet spares the bullet the collided mark but not its end: only piercing carries it on
    // past a player.
    if (bullet.Piercing)
      bullet.ResumeFlight();
    else
      bullet.KillMeNow();
    return;
  }
  const engine::Entity entity = bullet.BulletEntity();
  if (entity.IsNull() || !runtime.Ecs().Has<ECS_Bullet_Data>(entity)) return;
  // Marked first, since KillMeNow destroys the entity that holds the record.
  bullet.MarkCollided();
  bullet.KillMeNow();
}

void OnSolidContact(Bullet& bullet, const engine::Collision& collision) {
  // Never the same collider twice, and a contact never deflects the bullet.
  if (collision.otherCollider) bullet.IgnoreCollider(*collision.otherCollider);
  // Comes before the checks below, because a bullet they let through has still been stopped by the
  // contact and must fly on.
  bullet.ResumeFlight();
  engine::SceneObject* touched = collision.otherObject;
  // What is being destroyed this frame is no longer there to be hit.
  if (!touched || touched->IsDestroying()) return;
  const std::string& tag = bullet.Owner().Tag();
  // An "Enemy" bullet that meets an "Enemy" object passes through it, as a "Player" bullet does
  // with a player.
  if (touched->Tag() == tag || MatchManager::ceaseFire(bullet.runtime())) return;
  if (tag == kPlayerTag)
    PlayerBulletHit(bullet, *touched);
  else if (tag == kEnemyTag)
    EnemyBulletHit(bullet, *touched);
}

// Trigger volumes end every bullet, but cease fire lets bullets through everything.
void OnTriggerContact(Bullet& bullet, engine::Collider&) {
  if (MatchManager::ceaseFire(bullet.runtime())) return;
  // The flash limits itself to players' bullets on a client, while the sound is played for any
  // bullet.
  ShowPlayerBulletImpactParticle(bullet, BulletImpact::ImpactType::HARD_SURFACE);
  PlayImpactSound(bullet, "bullet_hit_object");
  bullet.KillMeNow();
}

}  // namespace
}  // namespace bullethits

void InstallBulletHits(engine::Runtime& runtime) {
  BulletContacts& contacts = BulletContacts::Of(runtime);
  contacts.onEnter = bullethits::OnSolidContact;
  contacts.onTrigger = bullethits::OnTriggerContact;
}

void ShowPlayerBulletImpactParticle(Bullet& bullet, BulletImpact::ImpactType impactType) {
  engine::Runtime& runtime = bullet.runtime();
  if (!bullet.Owner().CompareTag(bullethits::kPlayerTag) || !bullethits::IsClientDevice(runtime)) return;
  BulletImpact::ShowImpact(runtime, bullet.BodyPosition(), bullet.GetTransform().Rotation(), impactType);
  // The watcher is told even if no flash appeared, for instance because the impact pool had none
  // left.
  if (auto& watch = BulletImpactWatch::Of(runtime).onImpact) watch(bullet, impactType);
}

BulletImpactWatch& BulletImpactWatch::Of(engine::Runtime& runtime) {
  return runtime.GetServices().Get<BulletImpactWatch>();
}

}  // namespace tamo
