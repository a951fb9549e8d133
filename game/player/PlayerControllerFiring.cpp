// The player's shots: the cooldown and bursts on its own device, the fan of bullets on the
// server, and the server's checks of what a client sends.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/math/Ground.h"
#include "engine/scene/SceneObject.h"
#include "game/audio/SoundPort.h"
#include "game/match/MatchManager.h"
#include "game/player/PlayerController.h"
#include "game/player/StickControllerBase.h"
#include "game/projectiles/Bullet.h"
#include "game/projectiles/BulletSpawn.h"

namespace tamo {

using engine::Quaternion;
using engine::Vector3;
using State = PlayerController::State;

namespace {

// How far a client's muzzle may stand from where the server last saw its player, on the
// ground and in height: the muzzle's own offset plus the way a running player covers
// before its movement reaches the server.
constexpr float FireOriginTolerance = 3;
// A client's shots may come this much faster than its weapon fires, and this many at once
// beyond its weapon's burst, before they count as too fast: frames and the network bunch
// honest shots up.
constexpr double FireRateSlack = 1.25;
constexpr double FireBunching = 2;
// The width of the fan once diagonal bullets join a shot, degrees.
constexpr float DiagonalFanDegrees = 90;

// A yaw pushed past a full turn either way comes back by one turn.
float WrapYaw(float yaw) {
  if (yaw > 360) return yaw - 360;
  if (yaw < 0) return yaw + 360;
  return yaw;
}

Quaternion WithYaw(Quaternion rotation, float yaw) {
  const Vector3 euler = rotation.EulerAngles();
  return Quaternion::Euler(euler.x, WrapYaw(yaw), euler.z);
}

}  // namespace

// --- the shot cycle on the player's own device ---------------------------------------------

void PlayerController::UpdateFiring() {
  engine::Runtime& rt = runtime();
  const float dt = rt.Clock().DeltaTime();
  // Keeps falling below zero while nothing is fired; only a shot sets it again.
  _delayBetweenShots -= dt * MatchManager::GameSpeed(rt);
  const StickControllerBase* stick = StickControllerBase::Instance(rt);
  if (!MatchManager::ceaseFire(rt) && stick && (stick->isAiming() || stick->isAutoShooting())) {
    if (const engine::SceneObject* muzzle = bulletOffsetTransform.Get())
      bulletOffset = muzzle->GetTransform().Position();
    Shoot(bulletOffset, GetTransform().Rotation());
  }
  // The pause between bursts runs in real time.
  if (equippedWeapon && equippedWeapon->IsBurst) _curTimeBetweenBursts += dt;
}

bool PlayerController::Shoot(Vector3 startPosition, Quaternion rotation) {
  Weapon* weapon = equippedWeapon.get();
  if (!weapon) return false;
  if (weapon->IsBurst && _curTimeBetweenBursts < weapon->TimeBetweenBursts * (1 / AttackSpeedBoni)) {
    RequestState(State::AIMING);
    return false;
  }
  const engine::SceneObject* target = _target.Get();
  if (!target || !IsInRange() || _delayBetweenShots > 0) return false;
  const Vector3 aim = perfectAim ? targetPosition : target->GetTransform().Position();
  rotation = Quaternion::LookRotation(aim - startPosition + Vector3::Up(), Vector3::Up());
  RequestState(State::ATTACKING);
  const float fireRate = weapon->CorrectedFireRate();
  float cooldown = 1 / fireRate;
  if (weapon->IsBurst) {
    // One trigger past the burst's last shot ends it; the pause starts from there.
    if (_shotsFiredDuringBurst >= weapon->BulletsPerBurst) {
      _curTimeBetweenBursts = 0;
      _shotsFiredDuringBurst = 0;
      return true;
    }
    CmdFire(startPosition, rotation, DiagonalBulletCount);
    ++_shotsFiredDuringBurst;
  } else {
    CmdFire(startPosition, rotation, DiagonalBulletCount);
    cooldown *= 1 / AttackSpeedBoni;
  }
  _delayBetweenShots = cooldown;
  PlayShotEffects(*weapon);
  return true;
}

void PlayerController::PlayShotEffects(const Weapon& weapon) {
  engine::Runtime& rt = runtime();
  const engine::SceneObject* flash = MuzzleFlash.Get();
  if (flash)
    for (const auto& component : flash->Components())
      if (auto* effect = dynamic_cast<MuzzleFlashEffect*>(component.get())) effect->Play();
  const SoundPort& sound = SoundPort::Of(rt);
  if (HasAuthority())
    sound.PlaySfxSoundAtListener(Audio::SoundsetCategory::ATTACK, weapon.ShootSoundSet(), -1);
  else
    sound.PlaySfxSound(Audio::SoundsetCategory::ATTACK, weapon.ShootSoundSet(),
                       flash ? flash->GetTransform().Position() : bulletOffset, -1);
}

void PlayerController::ChangeWeapon(int wID) {
  if (wID < 0 || static_cast<std::size_t>(wID) >= allWeapons.size()) return;
  equippedWeapon = allWeapons[static_cast<std::size_t>(wID)];
}

// --- the server side -----------------------------------------------------------------------

void PlayerController::CmdFireServer(Vector3 pos, Quaternion rota, int diagbullets) {
  // The server's own calls (its host player) fire as asked; a client's are checked first.
  if (IsRunningRemoteCommand() && !AcceptRemoteFire(pos, diagbullets)) return;
  if (const Weapon* weapon = equippedWeapon.get()) SpawnShot(*weapon, pos, rota, diagbullets);
}

// Non-finite numbers never get this far: the command's decoder drops them with a line.
bool PlayerController::AcceptRemoteFire(Vector3 pos, int diagbullets) {
  const std::string refused = "CmdFire refused for " + Describe() + ": ";
  const Weapon* weapon = equippedWeapon.get();
  if (!weapon) {
    RefuseCommand(refused + "no weapon is equipped");
    return false;
  }
  // Diagonal bullets come from the group's skills, which this copy reads first.
  if (diagbullets < 0 || diagbullets > DiagonalBulletCount) {
    RefuseCommand(refused + std::to_string(diagbullets) + " diagonal bullets where its skills give " +
                  std::to_string(DiagonalBulletCount));
    return false;
  }
  const Vector3 here = GetTransform().Position();
  const float away = engine::ToGround(pos - here).Magnitude();
  if (away > FireOriginTolerance || std::abs(pos.y - here.y) > FireOriginTolerance) {
    RefuseCommand(refused + "its muzzle is " + std::to_string(Vector3::Distance(pos, here)) +
                  " units from the player");
    return false;
  }
  // The cadence the owner's device keeps: singles at the rate times the attack speed,
  // bursts at the rate within a burst; the game speed slows both down, never up.
  engine::Runtime& rt = runtime();
  const double rate = weapon->FireRate > 0 ? weapon->FireRate : 0.1;
  const double perSecond = rate * (weapon->IsBurst ? 1.0 : std::max(1.f, AttackSpeedBoni)) *
                           std::max(1.f, MatchManager::GameSpeed(rt)) * FireRateSlack;
  const double bunch = (weapon->IsBurst ? weapon->BulletsPerBurst : 1) + FireBunching;
  const double now = rt.Clock().UnscaledTime();
  if (_fireRate.perSecond != perSecond || _fireRate.burst != bunch) {
    _fireRate = {perSecond, bunch};
    _fireTokens = engine::TokenBucket(_fireRate, now);
  }
  if (!_fireTokens.Take(now)) {
    RefuseCommand(refused + "shots come faster than its weapon fires");
    return false;
  }
  return true;
}

void PlayerController::SpawnShot(const Weapon& weapon, Vector3 pos, Quaternion rota, int diagbullets) {
  const int count = weapon.BulletsPerShot + diagbullets;
  if (count <= 0) return;
  engine::Runtime& rt = runtime();
  const float spread = diagbullets < 1 ? static_cast<float>(weapon.BulletSpread) : DiagonalFanDegrees;
  const int pairs = (count / 2) * 2;
  const float step = spread / static_cast<float>(pairs > 1 ? pairs : 1);
  int index = -(count / 2);
  const float rotaYaw = rota.EulerAngles().y;
  for (int i = 0; i < count; ++i, ++index) {
    Quaternion rotation = rota;
    if (weapon.Accuracy != 0)
      rotation = WithYaw(rota, rotaYaw + rt.Rng().Range(-weapon.Accuracy, weapon.Accuracy));
    // An even fan has no centre bullet.
    if (index == 0 && count % 2 == 0) index = 1;
    if (count != 1) rotation = WithYaw(rotation, step * static_cast<float>(index) + rotation.EulerAngles().y);
    SpawnBullet(rt, weapon.BulletTemplate, pos, rotation, Owner().Tag(), [&](Bullet& bullet) {
      bullet.lifeTime = weapon.LifeTime;
      bullet.damage = DamageBoni * static_cast<float>(weapon.DamagePerBullet);
      if (HasAdrenaline) bullet.damage *= 2;
      if (HasPierce) bullet.Piercing = true;
      bullet.speed = weapon.BulletSpeed;
      bullet.ownerPlayerId = playerID.Get();
      // HeadshotBoni is the chance plus one.
      if (HeadshotBoni > 1 && rt.Rng().Range(1.f, 2.f) < HeadshotBoni) bullet.InstantKill = true;
      if (HasRicochet) bullet.Ricochet = true;
      if (BurnBoni > 0) {
        bullet.Burn = true;
        bullet.BurnAmount = BurnBoni;
      }
      if (HasFreeze) bullet.Slow = true;
    });
  }
}

}  // namespace tamo
