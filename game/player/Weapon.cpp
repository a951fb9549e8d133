#include "game/player/Weapon.h"

#include <cctype>

namespace tamo {

std::string Weapon::ShootSoundSet() const {
  std::string name = ID;
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name + "_shoot";
}

float Weapon::CorrectedFireRate() {
  // A rate of zero would make the cooldown infinite; the record keeps the correction.
  if (FireRate <= 0) FireRate = 0.1f;
  return FireRate;
}

}  // namespace tamo
