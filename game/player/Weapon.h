#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/content/AssetRef.h"

namespace tamo::engine {
class Runtime;
}

namespace tamo {

// How a character (player or enemy) shoots: an authored record. Shooters hold the
// device's shared record (std::shared_ptr<Weapon>, see WeaponRecords): the one change at
// run time, a FireRate <= 0 corrected to 0.1 when a player first fires it, is made in
// the record itself and so seen by every holder on that device.
struct Weapon {
  // Identifier; in lower case followed by "_shoot" it names the player's shot sound set.
  std::string ID;
  std::string Name;  // display name; nothing reads it
  // The bullet spawned per shot ({"asset": "templates/..."} in records).
  engine::AssetRef BulletTemplate;
  int AimRange = 10;              // targeting range in world units (strict less-than)
  float LifeTime = 2;             // bullet lifetime, seconds
  float Accuracy = 0;             // random yaw error, +- degrees per bullet (0 = exact)
  int BulletSpread = 0;           // width of the bullet fan, degrees
  int DamagePerBullet = 10;       // base damage of one bullet
  float FireRate = 4;             // shots per second
  float BulletSpeed = 20;         // units per second
  int BulletsPerShot = 1;         // bullets per trigger
  float ENEMY_AimDuration = 1;    // seconds an enemy aims before shooting
  float ENEMY_ShootDuration = 1;  // seconds an enemy keeps shooting
  bool IsBurst = false;           // the player's weapon fires in bursts
  int BulletsPerBurst = 3;        // shots per burst
  float TimeBetweenBursts = 1;    // pause between bursts, seconds

  // The shot sound set's name: ID in lower case followed by "_shoot".
  std::string ShootSoundSet() const;
  // The fire rate a shot uses: a rate <= 0 is set to 0.1 in this record first.
  float CorrectedFireRate();
};

}  // namespace tamo
