/*
 * Maps skill types to their names and back through one table indexed by the type's number, and
 * lists the types in numeric order.
 */
#include "game/player/Skill.h"

namespace tamo {

namespace {

// Position is the enum value: entry 9 must be AdrenalineRush. A missing entry would still compile,
// leaving an empty name at the end.
constexpr std::array<std::string_view, Skill::TypeCount> TypeNames{
    "AttackUp",     "AttackSpeedUp", "MaxHealthUp", "Brainiac",    "Vampirism",
    "MetabolismUp", "Headshot",      "Blaze",       "Cryo",        "AdrenalineRush",
    "DiagonalFire", "RearFire",      "SideFire",    "FrontBullet", "PiercingShot",
    "BulletBurst",  "RubberBullet",  "HealJuice",   "SecondWind",
};

// Casting the index works because the enum values run from 0 to 18 without gaps.
constexpr std::array<Skill::Type, Skill::TypeCount> MakeAllTypes() {
  std::array<Skill::Type, Skill::TypeCount> types{};
  for (int i = 0; i < Skill::TypeCount; ++i) types[static_cast<size_t>(i)] = static_cast<Skill::Type>(i);
  return types;
}
constexpr std::array<Skill::Type, Skill::TypeCount> AllTypes = MakeAllTypes();

}  // namespace

std::string_view SkillTypeName(Skill::Type type) {
  auto value = static_cast<std::int32_t>(type);
  if (value < 0 || value >= Skill::TypeCount) return {};
  return TypeNames[static_cast<size_t>(value)];
}

std::optional<Skill::Type> SkillTypeFromName(std::string_view name) {
  for (size_t i = 0; i < TypeNames.size(); ++i)
    if (TypeNames[i] == name) return AllTypes[i];
  return std::nullopt;
}

const std::array<Skill::Type, Skill::TypeCount>& AllSkillTypes() { return AllTypes; }

}  // namespace tamo
