#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/content/AssetRef.h"

namespace tamo {

// One offerable upgrade, an authored record. Records are shared by reference
// (std::shared_ptr<Skill>): the manager's offer list and its acquired list hold the same
// record, and only CurrentLevel changes at run time. Each device loads its own records,
// so levels are per device.
struct Skill {
  // What a skill does. The numbers are fixed: they are authored content's and the
  // network's view of a type.
  enum class Type : std::int32_t {
    AttackUp = 0,
    AttackSpeedUp = 1,
    MaxHealthUp = 2,
    Brainiac = 3,
    Vampirism = 4,
    MetabolismUp = 5,
    Headshot = 6,
    Blaze = 7,
    Cryo = 8,
    AdrenalineRush = 9,
    DiagonalFire = 10,
    RearFire = 11,
    SideFire = 12,
    FrontBullet = 13,
    PiercingShot = 14,
    BulletBurst = 15,
    RubberBullet = 16,
    HealJuice = 17,
    SecondWind = 18,
  };
  static constexpr int TypeCount = 19;
  // The Name (and object name) of the Second Wind record: spending it removes a level by
  // this name.
  static constexpr std::string_view SecondWindName = "Second Wind";

  // The name of the authored record itself (what the record is filed under); clients
  // match a removal against it.
  std::string ObjectName;
  // Display name; also the key by which a skill is added or removed over the network.
  std::string Name;
  engine::AssetRef Icon;
  std::string Description;
  engine::AssetRef Template;  // kept with the record; nothing reads it
  Type SkillType = Type::AttackUp;
  // Strength per level, in percent for most types.
  float Amount = 0;
  bool IsPercentage = true;  // kept with the record; nothing reads it
  float Chance = 0;          // kept with the record; the offer ignores it
  // The random offer skips a skill whose CurrentLevel has reached this.
  int MaxLevel = 1;
  // Run-time level on this device; 0 when the manager is created and at every reset.
  int CurrentLevel = 0;
};

// "AttackUp", "SecondWind", ...: the enumerator's name ("" for a value outside the type).
std::string_view SkillTypeName(Skill::Type type);
// The type of that name, if any.
std::optional<Skill::Type> SkillTypeFromName(std::string_view name);
// Every type in numeric order.
const std::array<Skill::Type, Skill::TypeCount>& AllSkillTypes();

}  // namespace tamo
